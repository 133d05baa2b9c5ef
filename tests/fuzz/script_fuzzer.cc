// Runs arbitrary bytes as a whole script file through the runner on the
// built-in desktop, with every other service in memory: files, profiles,
// programs (only the fixture's start), system facts. Every dialog is
// answered Yes or OK, so error dialogs go on with the next line; a job ends
// after a number of steps or of virtual minutes, whichever comes first.
// Beyond crashes, hangs and sanitizer reports it checks that a finished
// job leaves no text behind in the atom table.
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "commands/command_table.h"
#include "host/answer_queue.h"
#include "host/dbus/bus_channel.h"
#include "host/sim/sim_clipboard.h"
#include "host/sim/sim_fixture.h"
#include "host/sim/sim_host.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "interp/script_source.h"
#include "shell/console/script_load.h"
#include "tests/support/test_bitmaps.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

// Break-key reads the runner makes, about three a line; enough for loops
// to go round a good number of times, few enough for thousands of runs a
// second.
constexpr int kStepLimit = 3000;

// A desktop with something to find, activate, close and send keys to.
constexpr char kFixture[] = R"({
  "clock": "1994-01-05T09:05:07",
  "break_at_tick": 600000,
  "sound": {"sounds": {"CHIMES.WAV": 1200}},
  "clipboard": "one\r\ntwo\r\n",
  "windows": [
    {"title": "Notepad - README.TXT", "class": "Notepad", "active": true,
     "menu": [{"text": "&File", "items": [
                {"text": "&Open...", "id": 10,
                 "opens": {"title": "Open", "class": "Dialog"}},
                {"text": "E&xit", "id": 28, "closes": true}]}],
     "children": [{"class": "Edit", "text": "hello", "focus": true, "id": 5},
                  {"class": "MDICLIENT",
                   "mdi_children": [{"title": "Doc1"}, {"title": "Doc2"}]}]},
    {"title": "Setup", "owner": 0, "opens_at": 1500, "closes_at": 9000},
    {"title": "Stubborn", "refuses_close": true, "state": "minimized"}
  ],
  "programs": [
    {"name": "calc.exe", "window": {"title": "Calculator"}},
    {"name": "setup", "delay": 500, "window": {"title": "Setup"}},
    {"name": "broken.exe", "fails": true}
  ]
})";

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// Yes where there is a Yes, else OK, else the first button; input dialogs
// keep their text, list dialogs take their first entry, file dialogs a
// file of the working directory.
class AgreeingDialogs final : public DialogService {
 public:
  using DialogService::MessageBox;
  DialogButton MessageBox(const MessageBoxRequest& request) override {
    std::vector<DialogButton> buttons = ButtonsOf(request.style);
    for (DialogButton wanted : {DialogButton::kYes, DialogButton::kOk}) {
      for (DialogButton button : buttons) {
        if (button == wanted) return button;
      }
    }
    return buttons.front();
  }
  bool InputBox(std::string_view, std::string_view, std::string*) override {
    return true;
  }
  bool ListBox(std::string_view, std::string_view,
               const std::vector<std::string>& entries, bool,
               std::vector<int>* chosen) override {
    chosen->clear();
    if (!entries.empty()) chosen->push_back(0);
    return true;
  }
  bool FileDialog(const FileDialogRequest&, std::string* path) override {
    *path = "C:\\WORK\\CHOSEN.TXT";
    return true;
  }
};

// Counts the runner's reads and presses Break once it has had its steps.
class StepLimit final : public BreakKey {
 public:
  uint16_t State() override { return ++reads_ > kStepLimit ? 1 : 0; }

 private:
  int reads_ = 0;
};

// Starts what the fixture lists, on the built-in desktop; nothing real.
class FixtureProgramsOnly final : public ProgramLoader {
 public:
  explicit FixtureProgramsOnly(SimDesktop& desktop) : desktop_(desktop) {}
  StartResult Start(std::string_view command_line, ShowCommand show) override {
    StartResult result;
    result.started = desktop_.HasProgram(command_line) &&
                     desktop_.StartProgram(command_line, show);
    return result;
  }

 private:
  SimDesktop& desktop_;
};

const SimFixture& Fixture() {
  static const SimFixture fixture = [] {
    SimFixture parsed;
    std::string error;
    if (!ParseSimFixture(kFixture, &parsed, &error)) {
      fprintf(stderr, "bad fixture: %s\n", error.c_str());
      abort();
    }
    return parsed;
  }();
  return fixture;
}

// Files a script may read, call or draw, in the working directory.
void AddFiles(testing::MemoryFileSystem& files) {
  files.files["C:\\WORK\\LINES.TXT"] = "first\r\nsecond\r\n\r\nlast";
  files.files["C:\\WORK\\OTHER.BSQ"] = "$A = \"called\"\r\nEnd\r\n";
  files.files["C:\\WORK\\PICTURE.BMP"] = testing::MakeBmp({3, 2, 24});
  testing::BmpSpec rle{4, 4, 8, 1};
  rle.image_size = 16;
  files.files["C:\\WORK\\RLE.BMP"] = testing::MakeBmp(rle);
  files.files["C:\\WORK\\APP.INI"] = "[Options]\r\nSize=10\r\n";
}

// One run, built afresh so that no input depends on the one before.
struct ScriptRun {
  ScriptRun() {
    std::string error;
    if (!sim.Load(Fixture(), &error)) abort();
    sim.keyboard().SetKeySource({&answers, nullptr, &null});
    clipboard.SetInitialText(Fixture().clipboard);
    AddFiles(files);
  }

  NullBuffer null_buffer;
  std::ostream null{&null_buffer};
  Trace trace{nullptr};
  StepLimit steps;
  SimHost sim{trace, &steps, "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM"};
  AgreeingDialogs dialogs;
  testing::MemoryProfiles profiles;
  testing::FakeSystemInfo system;
  testing::MemoryFileSystem files;
  FixtureProgramsOnly programs{sim.desktop()};
  SimClipboard clipboard{trace};
  AnswerQueue answers;
  // Only the fixture's services answer (the built-in desktop has no
  // fallback to a real bus unless one is given).
  BusChannel channel{sim.dde(), trace};
  // No network either: every connection fails as on a machine without one.
  testing::FakeNetworkDrives network;
  Host host{dialogs,       sim.break_key(), sim.clock(), sim.desktop(),
            sim.desktop(), sim.desktop(),   profiles,    system,
            files,         sim.keyboard(),  trace,       programs,
            clipboard,     sim.mouse(),     sim.sound(), channel,
            network};
  MemoryScriptSource source;
};

// The bytes are the script file, loaded as the command line loads one.
int RunFuzzedScript(std::string_view bytes) {
  ScriptRun run;
  run.network.result = NetResult::kFailed;
  run.files.files["C:\\WORK\\FUZZ.BSQ"] = std::string(bytes);
  if (!LoadCommandLineScript("C:\\WORK\\FUZZ.BSQ", run.files, run.dialogs,
                             run.source)) {
    return 0;
  }
  Machine machine(run.host, run.source, Commands());
  machine.command_line = "FUZZ.BSQ one two";
  RunScript(machine);
  if (machine.atoms.size() != 0) {
    fprintf(stderr, "atoms left behind: %zu\n", machine.atoms.size());
    abort();
  }
  return 0;
}

}  // namespace
}  // namespace brisquel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return brisquel::RunFuzzedScript(
      std::string_view(reinterpret_cast<const char*>(data), size));
}
