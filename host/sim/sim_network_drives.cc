/*
 * Connects drive letters to directories that stand in for network shares, and records the outcome
 * of each request in the trace. AddConnection checks the local name, lets Resolve find the share
 * and turn the rest of the path into a directory, and then adds the result to drives_, the map
 * that CancelConnection and GetConnection also work on. Resolve reports by text: an empty string
 * means success, anything else is the reason that ends up in the failure record. Paths are
 * compared without regard to ASCII case.
 */
#include "host/sim/sim_network_drives.h"

#include <sys/stat.h>

#include <filesystem>

#include "host/trace_records.h"

namespace brisquel {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsUnc(std::string_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// The path for comparing: lower case, one kind of slash in UNC paths, no
// separator at the end.
std::string Comparable(std::string_view path) {
  // Characters are replaced one for one and dropped only at the end, so a position in the result
  // is the same position in `path`; Resolve relies on this. "//Srv/Share/" becomes "\\srv\share".
  std::string text(path);
  const bool unc = IsUnc(path);
  for (char& c : text) {
    if (unc && c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (text.size() > 2 && IsSeparator(text.back())) text.pop_back();
  return text;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// `name` in `directory` as it is spelt there: a share's names are found
// without regard to case, as a real server finds them.
std::string Spelt(const std::string& directory, std::string_view name) {
  const std::string written = directory + "/" + std::string(name);
  struct stat info;
  // An exact spelling wins, so where "Docs" and "docs" both exist the one asked for is used.
  if (stat(written.c_str(), &info) == 0) return std::string(name);
  // With an error code, a directory that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(directory, error)) {
    const std::string found = entry.path().filename().string();
    if (EqualsIgnoringAsciiCase(found, name)) return found;
  }
  // Nothing matched: the name goes back unchanged, and the IsDirectory check in Resolve then turns
  // the path down.
  return std::string(name);
}

// `below` (a part of a network path) as a directory under `root`, and as
// `shown` under `shown_root`; false when it climbs out.
bool Below(const std::string& root, const std::string& shown_root,
           std::string_view below, std::string* directory, std::string* shown) {
  *directory = root;
  *shown = shown_root;
  size_t start = 0;
  while (start < below.size()) {
    size_t end = start;
    while (end < below.size() && !IsSeparator(below[end])) ++end;
    std::string_view part = below.substr(start, end - start);
    // Refuses any "..", even one that would stay inside the share, as in "a\..\b". The outputs may
    // already hold part of the path by then.
    if (part == "..") return false;
    // Leading, doubled and trailing separators give empty parts, which are skipped like ".":
    // "\Docs\\.\Old" adds just "/Docs" and "/Old".
    if (!part.empty() && part != ".") {
      // Looks in the directory built so far, so the spelling is settled level by level, and both
      // outputs get the same name.
      const std::string name = Spelt(*directory, part);
      *directory += "/" + name;
      *shown += "/" + name;
    }
    // Steps over the separator; after the last part this goes past the size and ends the loop.
    start = end + 1;
  }
  return true;
}

std::string Quoted(const std::string& directory) {
  return "-> " + QuoteForTrace(directory);
}

}  // namespace

std::string SimNetworkDrives::Resolve(std::string_view network_path,
                                      std::string_view password,
                                      std::string* directory,
                                      std::string* shown) const {
  if (NetworkPathHasPassword(network_path)) {
    return "the network path holds a password; give it as the password";
  }
  const std::string wanted = Comparable(network_path);
  for (const SimShareEntry& share : shares_) {
    const std::string path = Comparable(share.path);
    // Requires a separator right after the share's path, so a share "\\srv\data" does not claim
    // "\\srv\database".
    const bool below = wanted.size() > path.size() &&
                       wanted.compare(0, path.size(), path) == 0 &&
                       IsSeparator(wanted[path.size()]);
    if (wanted != path && !below) continue;
    // A share with no password, or an empty one, accepts whatever password is given.
    if (share.password && !share.password->empty() &&
        *share.password != password) {
      // The first share that matches decides: a failure here or below returns at once, and later
      // entries in shares_ are not tried.
      return "wrong password";
    }
    // The remainder is cut from the path as the caller wrote it, using the length of the
    // comparable share path. It is empty or mere separators when the share itself is meant.
    if (!Below(share.directory, share.written_directory,
               network_path.substr(path.size()), directory, shown) ||
        !IsDirectory(*directory)) {
      return "no such directory on the share";
    }
    return "";
  }
  return "no such share on the built-in network";
}

NetResult SimNetworkDrives::AddConnection(std::string_view network_path,
                                          std::string_view password,
                                          std::string_view local_name) {
  // Writes the failure record and gives the result in one step, so that no refusal below leaves
  // without a record. The password is passed on just as given or not given.
  auto fail = [&](const std::string& reason) {
    Record(NetworkConnectRecord(local_name, network_path, !password.empty(),
                                "failed: " + reason));
    return NetResult::kFailed;
  };
  if (IsPrinterPort(local_name)) {
    return fail("printer ports have no network connection here");
  }
  const char letter = NetworkDriveLetter(local_name);
  if (letter == 0) return fail("not a drive letter");
  if (drives_.IsLocalDrive(letter)) return fail("a local drive");
  // A letter in use is refused, not replaced; it has to be cancelled first.
  for (const NetworkConnection& kept : drives_.Connections()) {
    if (kept.letter == letter) return fail("already connected");
  }
  std::string directory, shown;
  const std::string problem =
      Resolve(network_path, password, &directory, &shown);
  if (!problem.empty()) return fail(problem);
  NetworkConnection connection{letter,    std::string(network_path),
                               directory, directory,
                               directory, false};
  if (!drives_.Add(connection)) return fail("the drive map cannot keep it");
  // The trace shows the path built on the share's written_directory, while the connection keeps
  // the one built on its directory.
  Record(NetworkConnectRecord(local_name, network_path, !password.empty(),
                              Quoted(shown)));
  return NetResult::kOk;
}

NetResult SimNetworkDrives::CancelConnection(std::string_view local_name,
                                             bool force) {
  auto fail = [&](const std::string& reason) {
    Record(NetworkDisconnectRecord(local_name, force, "failed: " + reason));
    return NetResult::kFailed;
  };
  if (IsPrinterPort(local_name)) {
    return fail("printer ports have no network connection here");
  }
  const char letter = NetworkDriveLetter(local_name);
  if (letter == 0) return fail("not a drive letter");
  // Remove doubles as the test for a connection, so no search is needed first. `force` has no
  // effect on the removal and just goes into the record.
  if (!drives_.Remove(letter)) return fail("not connected");
  Record(NetworkDisconnectRecord(local_name, force, "-> done"));
  return NetResult::kOk;
}

NetResult SimNetworkDrives::GetConnection(std::string_view local_name,
                                          std::string* network_path) {
  if (IsPrinterPort(local_name)) {
    Record(NetworkGetRecord(
        local_name, "failed: printer ports have no network connection here"));
    return NetResult::kFailed;
  }
  const char letter = NetworkDriveLetter(local_name);
  if (letter == 0) {
    Record(NetworkGetRecord(local_name, "failed: not a drive letter"));
    return NetResult::kFailed;
  }
  for (const NetworkConnection& kept : drives_.Connections()) {
    if (kept.letter != letter) continue;
    *network_path = kept.network_path;
    Record(NetworkGetRecord(local_name, "-> " + QuoteForTrace(*network_path)));
    return NetResult::kOk;
  }
  // A valid letter without a connection gets its own result, kNotConnected, apart from kFailed for
  // names that are no drive letter. In both cases *network_path is left untouched.
  Record(NetworkGetRecord(local_name, "-> not connected"));
  return NetResult::kNotConnected;
}

}  // namespace brisquel
