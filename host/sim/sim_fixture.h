// The desktop fixture: a JSON description of the built-in desktop's screen,
// clock, keyboard lights, windows and programs (format in FIXTURE.md).
// Parsing only fills these plain structs; each sim service applies its part.
#ifndef BRISQUEL_HOST_SIM_SIM_FIXTURE_H_
#define BRISQUEL_HOST_SIM_SIM_FIXTURE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"
#include "host/desktop.h"
#include "host/keyboard.h"

namespace brisquel {

enum class SimShowState { kNormal, kMinimized, kMaximized, kHidden };

struct SimWindowEntry;

// What a menu command does beyond being recorded.
struct SimMenuAction {
  int id = 0;
  bool closes = false;                // the window closes (File > Exit)
  std::vector<SimWindowEntry> opens;  // at most one window, owned by it
};

struct SimWindowEntry {
  std::string title;  // the window text ("text" for controls)
  std::string class_name;
  // Screen coordinates for top-level windows, relative to the parent's
  // top-left corner for children. Unset: a default place (FIXTURE.md).
  std::optional<Rect> rect;
  SimShowState state = SimShowState::kNormal;
  // Unset means false for windows present at the start and true for windows
  // that open later.
  std::optional<bool> active;
  bool focus = false;
  int owner = -1;           // index into SimFixture::windows, -1 for none
  std::optional<int> task;  // >= 1; unset: its owner's, or a task of its own
  bool dos = false;
  bool refuses_close = false;
  int control_id = 0;
  std::vector<MenuItem> menu;
  std::vector<SimMenuAction> menu_actions;
  std::vector<SimWindowEntry> children;
  // Virtual milliseconds since the start of the run. For windows of programs
  // and menu actions `opens_at` is 0 and `closes_at` counts from opening.
  uint32_t opens_at = 0;
  std::optional<uint32_t> closes_at;
};

// A program the built-in loader can start, found by its file name.
struct SimProgramEntry {
  std::string name;  // matched without path, case and extension
  bool fails = false;
  uint32_t delay = 0;                  // milliseconds until its window opens
  std::vector<SimWindowEntry> window;  // at most one
};

struct SimMainWindowEntry {
  // Z position among the windows present at the start: 0 = topmost; -1
  // (the default) = below all of them.
  int position = -1;
  std::optional<Rect> rect;
  SimShowState state = SimShowState::kNormal;
  bool active = false;
};

// A sound the built-in library knows, by the name a script gives it.
struct SimSoundEntry {
  std::string name;  // matched without regard to case
  uint32_t milliseconds = 0;
};

struct SimSoundFixture {
  bool library = true;  // false: start-up finds no library (handle 2)
  bool entry = true;    // the library has its sound-playing entry
  std::vector<SimSoundEntry> sounds;
};

// Made-up services of other programs for DDEEXEC, DDEPEEK and DDEPOKE:
// bus names with their objects, interfaces, properties and methods.
struct SimDdeProperty {
  std::string name;
  std::string type;      // a D-Bus type
  std::string value;     // in the text form of typed values, unless `literal`
  bool literal = false;  // `value` is the string itself
  bool readonly = false;
};

struct SimDdeMethod {
  std::string name;
  std::string in;       // the input signature, "" for no arguments
  std::string error;    // a D-Bus error name the call fails with; "" for none
  std::string message;  // the error's message
  uint32_t milliseconds = 0;  // virtual time the call takes
};

struct SimDdeInterface {
  std::string name;
  std::vector<SimDdeProperty> properties;
  std::vector<SimDdeMethod> methods;
};

struct SimDdeObject {
  std::string path;
  std::vector<SimDdeInterface> interfaces;
};

struct SimDdeService {
  std::string name;  // a bus name, "system:" before it for the system bus
  std::vector<SimDdeObject> objects;
};

// A made-up network share: the path a script connects to, the local
// directory that serves it and the password it asks for.
struct SimShareEntry {
  std::string path;       // \\SERVER\SHARE or a URL form
  std::string directory;  // absolute once the fixture file is loaded
  std::optional<std::string> password;  // unset: any password, or none
  // The directory as the fixture gives it: what the trace shows, so that a
  // trace does not depend on where the fixture lies.
  std::string written_directory;
};

struct SimFixture {
  int screen_width = 640;
  int screen_height = 480;
  std::optional<LocalTime> clock;
  uint32_t tick_count = 0;
  KeyLights lights;
  std::optional<uint32_t> break_at_tick;
  bool end_session = false;
  int windows_version = 310;
  int dos_version = 622;
  uint16_t win_flags = 0x08 | 0x20;
  SimMainWindowEntry main_window;
  std::vector<SimWindowEntry> windows;  // Z order, topmost first
  std::vector<SimProgramEntry> programs;
  std::optional<std::string> clipboard;  // its text; unset: no text
  // Whether the fixture has a "system" object: only then do the system
  // keywords report its made-up facts instead of the machine's.
  bool has_system = false;
  // Whether it has a "sound" object: only then is the built-in sound library
  // the one scripts use.
  bool has_sound = false;
  SimSoundFixture sound;
  std::vector<SimDdeService> dde;
  // Whether it has a "network" object: only then do the network commands
  // reach its shares instead of the machine's network.
  bool has_network = false;
  std::vector<SimShareEntry> shares;
};

// Limits far beyond any real fixture, so that a wrong file (/dev/zero, a
// disk image) is refused at once rather than filling the memory or the
// stack.
inline constexpr size_t kMaxFixtureBytes = size_t{16} << 20;
inline constexpr int kMaxFixtureDepth = 64;  // nested arrays and objects

// Fills `fixture` from the JSON text. On failure returns false with
// `error` naming the JSON path that is wrong, for example
// "windows[2].rect: expected 4 integers"; `fixture` is then unspecified.
// JSON nested deeper than kMaxFixtureDepth is refused.
bool ParseSimFixture(std::string_view json_text, SimFixture* fixture,
                     std::string* error);

// Reads and parses a fixture file; errors begin with the file's name. A
// file larger than kMaxFixtureBytes is refused without reading further.
bool LoadSimFixtureFile(const std::string& path, SimFixture* fixture,
                        std::string* error);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_FIXTURE_H_
