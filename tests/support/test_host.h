// Host services for unit tests: every dialog is recorded and answered from
// a queue, files and profiles live in memory, and the desktop is the
// product's built-in one, loaded from a small fixture, whose trace records
// a test reads back.
#ifndef BRISQUEL_TESTS_SUPPORT_TEST_HOST_H_
#define BRISQUEL_TESTS_SUPPORT_TEST_HOST_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "host/desktop_wrapper.h"
#include "host/host.h"
#include "host/sim/sim_clipboard.h"
#include "host/sim/sim_clock.h"
#include "host/sim/sim_desktop.h"
#include "host/sim/sim_mouse.h"
#include "interp/machine.h"
#include "tests/support/statement_builder.h"
#include "tests/support/trace_reader.h"

namespace brisquel::testing {

struct ShownBox {
  std::string text;
  std::string caption;
  uint16_t style;
  bool operator==(const ShownBox&) const = default;
};

class RecordingDialogs final : public DialogService {
 public:
  // Answers for message boxes; when empty, the first button is pressed.
  std::deque<DialogButton> buttons;
  // Answers for input, list and file dialogs; "!cancel" cancels, and "!keep"
  // presses OK on the input dialog's default text.
  std::deque<std::string> texts;
  std::vector<ShownBox> shown;
  // Called while a box is up (for example to press Break during it).
  std::function<void()> on_show;

  // The runner's error dialogs among `shown`, in order: their line and
  // whether they ask to go on.
  struct MarkedError {
    size_t shown_index;
    int line;
    bool asks_to_continue;
    bool operator==(const MarkedError&) const = default;
  };
  std::vector<MarkedError> runner_errors;

  using DialogService::MessageBox;
  DialogButton MessageBox(const MessageBoxRequest& request) override;
  bool InputBox(std::string_view prompt, std::string_view caption,
                std::string* text) override;
  bool ListBox(std::string_view prompt, std::string_view caption,
               const std::vector<std::string>& entries, bool multiple,
               std::vector<int>* chosen) override;
  bool FileDialog(const FileDialogRequest& request, std::string* path) override;
};

class ManualBreakKey final : public BreakKey {
 public:
  uint16_t state = 0;
  // Called at every read before `state` is returned, so a test can press
  // Break at an exact test point.
  std::function<void()> on_read;
  uint16_t State() override {
    if (on_read) on_read();
    return state;
  }
};

class MemoryProfiles final : public ProfileService {
 public:
  // Keyed by "file|section|key", all lower case.
  std::map<std::string, std::string> entries;
  std::string GetString(std::string_view file, std::string_view section,
                        std::string_view key,
                        std::string_view fallback) override;
  bool WriteString(std::string_view file, std::string_view section,
                   std::string_view key, std::string_view value) override;
};

class FakeSystemInfo final : public SystemInfo {
 public:
  std::string windows_directory = "C:\\WINDOWS";
  std::string system_directory = "C:\\WINDOWS\\SYSTEM";
  uint16_t flags = 0x08 | 0x20;
  int windows_version = 310;
  int dos_version = 622;
  std::string temp_file = "C:\\TEMP\\BSQ1234.TMP";
  std::string WindowsDirectory() override { return windows_directory; }
  std::string SystemDirectory() override { return system_directory; }
  uint16_t WinFlags() override { return flags; }
  int WindowsVersion() override { return windows_version; }
  int DosVersion() override { return dos_version; }
  std::string CreateTempFile(std::string_view) override { return temp_file; }
};

// Files in memory by exact name. FindFiles looks at the names in `files` and
// in `attributes` (where directories can be listed); a pattern without a
// directory searches names without one and those in `current_directory`.
// Directories are the names in `attributes` with the directory bit; there is
// one current directory, whatever the drive.
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, int> attributes;
  std::vector<std::string> deleted;
  std::string current_directory = "C:\\WORK";
  int GetAttributes(std::string_view path) override;
  std::string CurrentDirectory() override { return current_directory; }
  std::string ResolvePath(std::string_view path) override {
    return std::string(path);
  }
  std::string FullPath(std::string_view path) override;
  bool SelectDrive(char letter) override;
  int ChangeDirectory(std::string_view path) override;
  int MakeDirectory(std::string_view path) override;
  int RemoveDirectory(std::string_view path) override;
  int ReadWholeFile(std::string_view path, size_t limit,
                    LoadedFile* file) override;
  bool DeleteFile(std::string_view path) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int CopyFile(std::string_view from, std::string_view to) override;
  int SetAttributes(std::string_view path, int bits) override;
  std::vector<FoundFile> FindFiles(std::string_view pattern,
                                   int attribute_mask) override;

  // Text files are read `read_chunk` bytes at a time, so that line ends and
  // characters can fall between two reads; writes fail once
  // `write_capacity` bytes have been written (what fitted is kept).
  size_t read_chunk = 7;
  size_t write_capacity = SIZE_MAX;
  int OpenTextFile(std::string_view path,
                   std::unique_ptr<TextFileReader>* reader) override;
  int CreateTextFile(std::string_view path,
                     std::unique_ptr<TextFileWriter>* writer) override;
};

// A loaded sound library that plays nothing: records each call.
class FakeSoundLibrary final : public SoundLibrary {
 public:
  struct Played {
    std::string name;
    uint16_t flags;
    bool operator==(const Played&) const = default;
  };
  uint16_t handle = 0x1234;
  bool has_entry = true;
  std::vector<Played> played;
  uint16_t ModuleHandle() const override { return handle; }
  bool HasPlayEntry() const override { return has_entry; }
  void PlaySound(std::string_view name, uint16_t flags) override {
    played.push_back({std::string(name), flags});
  }
};

// Talks to no other program: records each transaction and answers with
// `opened` and (for a request) `data`.
class FakeAppChannel final : public AppChannel {
 public:
  struct Sent {
    std::string kind;  // exec, peek or poke
    std::string service, topic, text, data;
    bool operator==(const Sent&) const = default;
  };
  bool opened = true;
  std::optional<std::string> data;
  std::vector<Sent> sent;
  ChannelAnswer Execute(std::string_view service, std::string_view topic,
                        std::string_view command) override {
    return Answer({"exec", std::string(service), std::string(topic),
                   std::string(command), ""});
  }
  ChannelAnswer Request(std::string_view service, std::string_view topic,
                        std::string_view item) override {
    ChannelAnswer answer = Answer({"peek", std::string(service),
                                   std::string(topic), std::string(item), ""});
    if (opened) answer.data = data;
    return answer;
  }
  ChannelAnswer Poke(std::string_view service, std::string_view topic,
                     std::string_view item, std::string_view text) override {
    return Answer({"poke", std::string(service), std::string(topic),
                   std::string(item), std::string(text)});
  }

 private:
  ChannelAnswer Answer(Sent what) {
    sent.push_back(std::move(what));
    return {opened, std::nullopt};
  }
};

// Connects nothing: records each call and answers from `result` (and
// `connected`, the path GetConnection gives).
class FakeNetworkDrives final : public NetworkDrives {
 public:
  struct Call {
    std::string what;  // "add", "cancel" or "get"
    std::string local_name;
    std::string network_path;
    std::string password;
    bool force = false;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  NetResult result = NetResult::kOk;
  std::string connected;
  NetResult AddConnection(std::string_view network_path,
                          std::string_view password,
                          std::string_view local_name) override {
    calls.push_back({"add", std::string(local_name), std::string(network_path),
                     std::string(password), false});
    return result;
  }
  NetResult CancelConnection(std::string_view local_name, bool force) override {
    calls.push_back({"cancel", std::string(local_name), "", "", force});
    return result;
  }
  NetResult GetConnection(std::string_view local_name,
                          std::string* network_path) override {
    calls.push_back({"get", std::string(local_name), "", "", false});
    *network_path = connected;
    return result;
  }
};

class FakeKeyboard final : public Keyboard {
 public:
  KeyLights lights;
  KeyLights Lights() override { return lights; }
};

// Starts nothing: records each start and answers from `fail` and `next_pid`.
class FakeProgramLoader final : public ProgramLoader {
 public:
  struct Started {
    std::string command_line;
    ShowCommand show;
    bool operator==(const Started&) const = default;
  };
  std::vector<Started> started;
  bool fail = false;
  long next_pid = 4000;
  StartResult Start(std::string_view command_line, ShowCommand show) override;
};

// What a TestMachine's host calls: its built-in desktop, or a wrapper a
// test has put in front of that desktop to change one of its calls.
class RoutedDesktop final : public DesktopWrapper {
 public:
  explicit RoutedDesktop(SimDesktop& desktop) : DesktopWrapper(desktop) {}
  void Route(DesktopWrapper& wrapper) { Retarget(wrapper, wrapper, wrapper); }
};

// A Machine over the built-in desktop and the fakes above, with a script
// held in memory. The desktop holds only the main window (handle 257, the
// desktop 256) until LoadDesktop(); the fixture's windows get handles from
// 258 on in the order FIXTURE.md gives, and Window(i) names the i-th.
struct TestMachine {
  TestMachine() = default;
  // Over the desktop of LoadDesktop(desktop_fixture).
  explicit TestMachine(std::string_view desktop_fixture) {
    LoadDesktop(desktop_fixture);
  }
  explicit TestMachine(FileSystem& other_files) : file_layer(&other_files) {}

  RecordingDialogs dialogs;
  ManualBreakKey break_key;
  SimClock clock;
  Trace trace;
  SimDesktop desktop{clock, trace};
  RoutedDesktop routed_desktop{desktop};
  MemoryProfiles profiles;
  FakeSystemInfo system;
  MemoryFileSystem files;
  FileSystem* file_layer = &files;
  FakeKeyboard keyboard;
  FakeProgramLoader programs;
  SimClipboard clipboard{trace};
  SimMouse mouse{trace, routed_desktop};
  FakeSoundLibrary sound;
  FakeAppChannel channel;
  FakeNetworkDrives network;
  Host host{dialogs,        break_key,      clock,    routed_desktop,
            routed_desktop, routed_desktop, profiles, system,
            *file_layer,    keyboard,       trace,    programs,
            clipboard,      mouse,          sound,    channel,
            network};
  MemoryScriptSource script;
  Machine machine{host, script, Commands()};

  // Loads the built-in desktop from a fixture text (FIXTURE.md), with its
  // clock, tick count and lights; a fixture with an error ends the test
  // program with the error on standard error.
  // REQUIRES: called at most once, before the desktop is used.
  void LoadDesktop(std::string_view json);
  // Puts `wrapper`, made over `desktop`, in front of the desktop for the
  // rest of the test; it must outlive the machine's use.
  void WrapDesktop(DesktopWrapper& wrapper) { routed_desktop.Route(wrapper); }
  // The handle of the fixture's window `index` while it is open, else 0.
  WindowHandle Window(size_t index) const {
    return desktop.FixtureWindow(index);
  }
  // The records made since the last call, without their line number
  // ("window show 258 minimized"); with `family`, only that family's.
  std::vector<std::string> TakeRecords(std::string_view family = {}) {
    return records_.Take(family);
  }

  void Run(std::string_view text);
  ResultCode RunCommand(std::string_view keyword, const std::vector<Arg>& args);
  Arg StringVar(int index);
  std::string String(int index);
  std::string Element(int index);
  std::vector<std::string> Elements(int first, int last);
  void SetElement(int index, std::string_view text);

 private:
  TraceReader records_{trace};
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_TEST_HOST_H_
