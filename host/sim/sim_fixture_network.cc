// The fixture's "network" object: the built-in network's shares.
#include "host/sim/sim_fixture_reader.h"

namespace brisquel {

namespace {

bool ReadShare(FixtureReader& reader, const FixtureJson& value,
               const std::string& path, SimShareEntry* share) {
  if (!reader.Object(value, path, {"path", "directory", "password"})) {
    return false;
  }
  const FixtureJson* v = FixtureMember(value, "path");
  // A path that is absent, not a text or empty gets one message. The type test must precede
  // get<std::string>(), which throws on other types.
  if (v == nullptr || !v->is_string() || v->get<std::string>().empty()) {
    return reader.Fail(FixtureReader::Join(path, "path"),
                       "expected the share's network path");
  }
  share->path = v->get<std::string>();
  v = FixtureMember(value, "directory");
  if (v == nullptr || !v->is_string() || v->get<std::string>().empty()) {
    return reader.Fail(FixtureReader::Join(path, "directory"),
                       "expected the directory that serves the share");
  }
  share->directory = v->get<std::string>();
  // Copied now because LoadSimFixtureFile later rewrites `directory` to an absolute path, while
  // this one stays as given.
  share->written_directory = share->directory;
  if (const FixtureJson* password = FixtureMember(value, "password")) {
    // Setting the optional is what makes the share ask for a password; unset means that any or
    // none will do.
    share->password.emplace();
    return reader.String(*password, FixtureReader::Join(path, "password"),
                         &*share->password);
  }
  return true;
}

}  // namespace

bool ReadFixtureNetwork(FixtureReader& reader, const FixtureJson& value,
                        SimFixture* fixture) {
  if (!reader.Object(value, "network", {"shares"})) return false;
  const FixtureJson* shares = FixtureMember(value, "shares");
  // ReadTop has already set has_network, so a "network" without "shares" is a built-in network
  // with none, not the machine's own.
  if (shares == nullptr) return true;
  if (!reader.Array(*shares, "network.shares")) return false;
  for (size_t i = 0; i < shares->size(); ++i) {
    SimShareEntry share;
    // The path in an error counts from 0: the second share is network.shares[1].
    if (!ReadShare(reader, (*shares)[i],
                   FixtureReader::Index("network.shares", i), &share)) {
      return false;
    }
    fixture->shares.push_back(std::move(share));
  }
  return true;
}

}  // namespace brisquel
