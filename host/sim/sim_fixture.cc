// Reads the desktop fixture. Every value is checked for its type and range
// before use, and every error names the JSON path of the value at fault.
#include "host/sim/sim_fixture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>

#include "base/text.h"
#include "host/sim/sim_clock.h"
#include "host/sim/sim_fixture_reader.h"

namespace brisquel {
namespace {

// Checks the JSON before a tree is built of it: collects the message of a
// syntax error without exceptions, and stops at nesting that is too deep
// for the readers, which recurse.
class ShapeChecker final : public nlohmann::json_sax<FixtureJson> {
 public:
  // Stays empty until a handler returns false, which ends the parse; ParseSimFixture then hands it
  // out as the error.
  std::string message;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    message = error.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    size_t tag_end = message.find("] ");
    if (tag_end != std::string::npos) message.erase(0, tag_end + 2);
    message = "invalid JSON: " + message;
    return false;
  }

 private:
  // The root counts as level 1, so the 64th nested array or object still passes and the 65th sets
  // the message and stops the parse. parse_error is not called for that stop, so the text gets no
  // "invalid JSON" prefix.
  bool Enter() {
    if (++depth_ <= kMaxFixtureDepth) return true;
    message = "arrays and objects nested deeper than " +
              std::to_string(kMaxFixtureDepth) +
              " levels, more than a fixture may have";
    return false;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

// Reads at most `limit` bytes; false when the stream holds more or fails.
bool ReadAtMost(std::istream& in, size_t limit, std::string* text,
                bool* too_large) {
  char buffer[65536];
  *too_large = false;
  // The last read usually comes up short, which sets the fail state although bytes arrived;
  // testing gcount() keeps that piece from being lost. The next read then yields 0 bytes and ends
  // the loop.
  while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
    text->append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each piece, so the text can run past the limit by at most one buffer before
    // the refusal. With a limit of 16 MiB, 256 full buffers pass and one more byte does not.
    if (text->size() > limit) {
      *too_large = true;
      return false;
    }
  }
  // Reaching the end also sets the fail state, so fail() cannot tell a complete read from a broken
  // one; bad() can.
  return !in.bad();
}

bool ReadMainWindow(FixtureReader& reader, const FixtureJson& value,
                    const FixtureJson* windows, SimMainWindowEntry* main) {
  const std::string path = "main_window";
  if (!reader.Object(value, path, {"position", "rect", "state", "active"})) {
    return false;
  }
  // Counts the windows without "opens_at" or with 0 there. The main window may take any gap among
  // them, so the count itself is a valid position: with 3 such windows, 0 is above all and 3 is
  // below all.
  int64_t present = 0;
  // ReadTop calls this before ReadFixtureWindows, so the list is still unchecked JSON here; one
  // that is not an array counts as no windows.
  if (windows != nullptr && windows->is_array()) {
    for (const FixtureJson& window : *windows) {
      const FixtureJson* opens_at = FixtureMember(window, "opens_at");
      if (opens_at == nullptr || *opens_at == 0) ++present;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "position")) {
    std::string at = FixtureReader::Join(path, "position");
    if (v->is_string() && *v == "top") {
      main->position = 0;
    } else if (v->is_string() && *v == "bottom") {
      main->position = -1;
    } else if (!v->is_number_integer() ||
               !reader.Number(*v, at, 0, present, &main->position)) {
      // A wrong type and an integer out of range both end here, so the message states all the
      // choices; with 2 windows present it ends in "from 0 to 2".
      return reader.Fail(at,
                         "expected \"top\", \"bottom\" or an integer "
                         "from 0 to " +
                             std::to_string(present));
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "rect")) {
    main->rect.emplace();
    if (!reader.Rectangle(*v, FixtureReader::Join(path, "rect"),
                          &*main->rect)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(value, "state")) {
    if (!reader.State(*v, FixtureReader::Join(path, "state"), &main->state)) {
      return false;
    }
  }
  const FixtureJson* active = FixtureMember(value, "active");
  return !active || reader.Bool(*active, FixtureReader::Join(path, "active"),
                                &main->active);
}

bool ReadLights(FixtureReader& reader, const FixtureJson& value,
                KeyLights* lights) {
  if (!reader.Object(value, "lights", {"caps", "num", "scroll"})) return false;
  const std::pair<const char*, bool*> keys[] = {{"caps", &lights->caps},
                                                {"num", &lights->num},
                                                {"scroll", &lights->scroll}};
  for (const auto& [key, flag] : keys) {
    const FixtureJson* v = FixtureMember(value, key);
    if (v && !reader.Bool(*v, FixtureReader::Join("lights", key), flag))
      return false;
  }
  return true;
}

bool ReadSystem(FixtureReader& reader, const FixtureJson& value,
                SimFixture* fixture) {
  if (!reader.Object(value, "system", {"winver", "dosver", "winflags"})) {
    return false;
  }
  // An absent key leaves the default: 310, 622 and 0x28. The bound of 65535 is the largest value
  // that win_flags, a uint16_t, can hold.
  const FixtureJson* v = FixtureMember(value, "winver");
  if (v && !reader.Number(*v, "system.winver", 0, 65535,
                          &fixture->windows_version)) {
    return false;
  }
  v = FixtureMember(value, "dosver");
  if (v &&
      !reader.Number(*v, "system.dosver", 0, 65535, &fixture->dos_version)) {
    return false;
  }
  v = FixtureMember(value, "winflags");
  return !v ||
         reader.Number(*v, "system.winflags", 0, 65535, &fixture->win_flags);
}

bool ReadSounds(FixtureReader& reader, const FixtureJson& value,
                std::vector<SimSoundEntry>* sounds) {
  if (!value.is_object()) {
    return reader.Fail("sound.sounds",
                       "expected an object of names and milliseconds");
  }
  for (const auto& [name, length] : value.items()) {
    std::string path = FixtureReader::Join("sound.sounds", name);
    if (name.empty()) return reader.Fail("sound.sounds", "a name is empty");
    // A JSON object holds an exact name once, so what this catches is spelling that differs by
    // case, such as "Ding" beside "DING". Names are matched without case, so two such entries
    // would be ambiguous.
    for (const SimSoundEntry& known : *sounds) {
      if (EqualsIgnoreCase(known.name, name)) {
        return reader.Fail(path, "given twice (names ignore case)");
      }
    }
    SimSoundEntry sound{name, 0};
    if (!reader.Ticks(length, path, &sound.milliseconds)) return false;
    sounds->push_back(std::move(sound));
  }
  return true;
}

bool ReadSound(FixtureReader& reader, const FixtureJson& value,
               SimSoundFixture* sound) {
  // An absent "library" or "entry" stays true, so an empty object describes a working library that
  // knows no sounds.
  if (!reader.Object(value, "sound", {"library", "entry", "sounds"})) {
    return false;
  }
  const FixtureJson* v = FixtureMember(value, "library");
  if (v && !reader.Bool(*v, "sound.library", &sound->library)) return false;
  v = FixtureMember(value, "entry");
  if (v && !reader.Bool(*v, "sound.entry", &sound->entry)) return false;
  v = FixtureMember(value, "sounds");
  return !v || ReadSounds(reader, *v, &sound->sounds);
}

bool ReadScreen(FixtureReader& reader, const FixtureJson& value,
                SimFixture* fixture) {
  bool ok = value.is_array() && value.size() == 2;
  int64_t size[2] = {};
  for (size_t i = 0; ok && i < 2; ++i) {
    ok = value[i].is_number_integer() && !value[i].is_number_float();
    if (ok) {
      // Anything above 32767 is turned into 0 before the conversion to a signed type, and the
      // range check below refuses 0. So 40000 becomes 0 and fails, -5 stays -5 and fails, and 640
      // passes.
      size[i] =
          value[i].is_number_unsigned() && value[i].get<uint64_t>() > 32767
              ? 0
              : value[i].get<int64_t>();
      ok = size[i] >= 1 && size[i] <= 32767;
    }
  }
  if (!ok) return reader.Fail("screen", "expected 2 integers from 1 to 32767");
  fixture->screen_width = static_cast<int>(size[0]);
  fixture->screen_height = static_cast<int>(size[1]);
  return true;
}

// Members are read in the order below, not in that of the JSON text, and the first error ends the
// reading. An absent member leaves the default that ParseSimFixture put in place.
bool ReadTop(FixtureReader& reader, const FixtureJson& root,
             SimFixture* fixture) {
  if (!reader.Object(
          root, "",
          {"screen", "clock", "tick_count", "lights", "break_at_tick",
           "end_session", "system", "main_window", "windows", "programs",
           "clipboard", "sound", "dde", "network"})) {
    return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "screen")) {
    if (!ReadScreen(reader, *v, fixture)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "clock")) {
    LocalTime start;
    // The type test has to come first, since get<std::string>() throws on other types. The local
    // `start` keeps the clock unset unless the text parses.
    if (!v->is_string() || !ParseLocalTime(v->get<std::string>(), &start)) {
      return reader.Fail("clock",
                         "expected a date and time such as "
                         "\"1994-01-05T09:05:07\"");
    }
    fixture->clock = start;
  }
  if (const FixtureJson* v = FixtureMember(root, "tick_count")) {
    if (!reader.Ticks(*v, "tick_count", &fixture->tick_count)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "break_at_tick")) {
    fixture->break_at_tick.emplace();
    if (!reader.Ticks(*v, "break_at_tick", &*fixture->break_at_tick)) {
      return false;
    }
  }
  if (const FixtureJson* v = FixtureMember(root, "end_session")) {
    if (!reader.Bool(*v, "end_session", &fixture->end_session)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "lights")) {
    if (!ReadLights(reader, *v, &fixture->lights)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "system")) {
    // Presence alone sets the flag: with an empty "system" object the keywords report the defaults
    // of SimFixture, not the machine's facts.
    fixture->has_system = true;
    if (!ReadSystem(reader, *v, fixture)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "sound")) {
    fixture->has_sound = true;
    if (!ReadSound(reader, *v, &fixture->sound)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "dde")) {
    if (!ReadFixtureDde(reader, *v, &fixture->dde)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "network")) {
    fixture->has_network = true;
    if (!ReadFixtureNetwork(reader, *v, fixture)) return false;
  }
  if (const FixtureJson* v = FixtureMember(root, "clipboard")) {
    if (!v->is_string()) return reader.Fail("clipboard", "expected a text");
    fixture->clipboard = v->get<std::string>();
  }
  // Looked up ahead of its turn because ReadMainWindow needs the list to bound "position"; the
  // windows themselves are read after it.
  const FixtureJson* windows = FixtureMember(root, "windows");
  if (const FixtureJson* v = FixtureMember(root, "main_window")) {
    if (!ReadMainWindow(reader, *v, windows, &fixture->main_window)) {
      return false;
    }
  }
  if (windows != nullptr && !ReadFixtureWindows(reader, *windows, fixture)) {
    return false;
  }
  const FixtureJson* programs = FixtureMember(root, "programs");
  return programs == nullptr || ReadFixturePrograms(reader, *programs, fixture);
}

}  // namespace

bool ParseSimFixture(std::string_view json_text, SimFixture* fixture,
                     std::string* error) {
  ShapeChecker checker;
  // This first pass builds nothing. It must come before parse(), as the depth limit lives in the
  // checker and the readers of the tree recurse.
  if (!FixtureJson::sax_parse(json_text, &checker)) {
    *error = checker.message;
    return false;
  }
  FixtureJson root =
      FixtureJson::parse(json_text, nullptr, /*allow_exceptions=*/false);
  *fixture = SimFixture();
  // The fixture was reset just above, so nothing from an earlier use survives in fields the text
  // leaves out. A text that the checker refuses leaves the caller's fixture as it was.
  FixtureReader reader(error);
  return ReadTop(reader, root, fixture);
}

bool LoadSimFixtureFile(const std::string& path, SimFixture* fixture,
                        std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  std::string text;
  bool too_large = false;
  if (!ReadAtMost(in, kMaxFixtureBytes, &text, &too_large)) {
    *error = path + (too_large ? ": larger than " +
                                     std::to_string(kMaxFixtureBytes >> 20) +
                                     " MiB, more than a fixture file may hold"
                               : ": cannot be read");
    return false;
  }
  // ParseSimFixture knows nothing of the file, so its message gets the name here, as in
  // "desk.json: screen: expected 2 integers from 1 to 32767".
  if (!ParseSimFixture(text, fixture, error)) {
    *error = path + ": " + *error;
    return false;
  }
  // A share's directory is found from the fixture file, wherever the
  // program runs.
  std::error_code no_directory;
  // A file given as fix/desk.json, with the program running in /work, yields /work/fix.
  const std::filesystem::path base =
      std::filesystem::absolute(path, no_directory).parent_path();
  for (SimShareEntry& share : fixture->shares) {
    // An absolute directory replaces the base, a relative one is appended to it: ../data under
    // /work/fix becomes /work/data. This works on the text alone, so the directory need not exist;
    // written_directory keeps the form the fixture gave.
    share.directory = (base / share.directory).lexically_normal().string();
    // A directory written as data/ keeps its slash through lexically_normal(), so it is cut here
    // to give one spelling. The size test leaves the root / alone.
    while (share.directory.size() > 1 && share.directory.back() == '/') {
      share.directory.pop_back();
    }
  }
  return true;
}

}  // namespace brisquel
