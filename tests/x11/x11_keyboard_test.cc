// The keyboard on a real X server: SENDKEYS typing into an xterm that runs
// `cat > FILE`, the lights read back with xset, and key capture of keys
// pressed by a peer (xdotool) while an xterm has the focus.
#include "host/x11/x11_keyboard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "commands/system/key_capture.h"
#include "commands/system/key_commands.h"
#include "host/x11/x11_break_key.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "tests/support/scratch_directory.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::Peer;
using testing::WaitUntil;

constexpr LightVariant kKeyOn = LightVariant::kKeyOn;
constexpr LightVariant kKeyOff = LightVariant::kKeyOff;
constexpr LightVariant kToggle = LightVariant::kToggle;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether xset reports the light as on.
bool LightOn(const std::string& name) {
  std::string report = Output("xset q");
  size_t at = report.find(name + ":");
  if (at == std::string::npos) return false;
  size_t value = report.find_first_not_of(' ', at + name.size() + 1);
  return report.compare(value, 2, "on") == 0;
}

class X11KeyboardTest : public testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop_ = std::make_unique<X11Desktop>(*connection_);
    keyboard_ = std::make_unique<X11Keyboard>(*connection_);
    file_ = scratch_.path() / "keys";
  }
  void TearDown() override { keyboard_.reset(); }

  // An xterm running `cat > FILE`, focused; FILE exists once cat runs.
  std::unique_ptr<Peer> StartCat() {
    const std::string title = "cat-" + std::to_string(getpid());
    auto peer = std::make_unique<Peer>(std::vector<std::string>{
        "env", "LC_ALL=C.UTF-8", "xterm", "-u8", "-T", title, "-e", "sh", "-c",
        "exec cat > '" + file_.string() + "'"});
    std::string id;
    EXPECT_TRUE(WaitUntil([&] {
      id = Output("xdotool search --name '^" + title + "$'");
      return !id.empty() && std::filesystem::exists(file_);
    }));
    id = id.substr(0, id.find('\n'));
    Output("xdotool windowactivate --sync " + id);
    Output("xdotool windowfocus --sync " + id);
    EXPECT_TRUE(WaitUntil([&] {
      return Output("xdotool getwindowfocus").find(id) == 0;
    })) << "the xterm did not get the focus";
    return peer;
  }

  bool FileBecomes(const std::string& expected) {
    return WaitUntil([&] { return ReadFile(file_) == expected; });
  }

  void Send(std::string_view text) { SendKeyText(*keyboard_, *desktop_, text); }

  std::unique_ptr<X11Desktop> desktop_;
  std::unique_ptr<X11Keyboard> keyboard_;
  testing::ScratchDirectory scratch_;
  std::filesystem::path file_;
};

// Leaves the US layout behind whatever a test set.
struct LayoutGuard {
  ~LayoutGuard() { Output("setxkbmap us"); }
};

TEST_F(X11KeyboardTest, SendKeysTypesTextAndNamedKeysExactly) {
  auto cat = StartCat();
  Send("Hello, World! ~!@#$%^&*()_+|:\"<>?");
  Send("{ENTER}a{TAB}b");
  Send("x{BKSP}c 0123456789-=[]\\;',.//`{ENTER}");
  EXPECT_TRUE(FileBecomes(
      "Hello, World! ~!@#$%^&*()_+|:\"<>?\na\tbc 0123456789-=[]\\;',./`\n"))
      << ReadFile(file_);
  KeyStateArray state = keyboard_->GetKeyboardState();
  for (uint8_t modifier : {vk::kShift, vk::kControl, vk::kMenu}) {
    EXPECT_FALSE(state[modifier] & kKeyDown) << "modifier held: " << +modifier;
  }
}

TEST_F(X11KeyboardTest, CharactersOutsideTheKeymapArriveInOrder) {
  auto cat = StartCat();
  // Some of them twice, bound once; and Latin-1 letters beside CJK.
  const std::string text = "é€ñ日本語ÆØÅçß✓aé€{ENTER}";
  Send(text);
  EXPECT_TRUE(FileBecomes("é€ñ日本語ÆØÅçß✓aé€\n")) << ReadFile(file_);
}

TEST_F(X11KeyboardTest, HeldShiftDoesNotChangeTypedText) {
  auto cat = StartCat();
  Output("xdotool keydown Shift_L");
  Send("abc{ENTER}");
  EXPECT_TRUE(FileBecomes("abc\n")) << ReadFile(file_);
  Output("xdotool keyup Shift_L");
}

TEST_F(X11KeyboardTest, KeysLeftDownAreReleasedWhenTheKeyboardGoes) {
  // Left Shift and right Ctrl as the server sees them.
  auto down = [&] {
    char keys[32] = {};
    XQueryKeymap(connection_->display(), keys);
    auto held = [&](int code) { return (keys[code / 8] >> (code % 8)) & 1; };
    return std::pair<bool, bool>(held(50), held(105));
  };
  {
    // A job broken off between the presses and their releases.
    X11Keyboard job(*connection_);
    job.SendKeyEvent({vk::kShift, 0x2A, false, false});
    job.SendKeyEvent({vk::kControl, 0x1D, true, false});
    ASSERT_TRUE(WaitUntil([&] { return down() == std::pair(true, true); }));
  }
  EXPECT_EQ(down(), std::pair(false, false));
}

TEST_F(X11KeyboardTest, ScriptRunTypesAndSetsLightsOnTheRealKeyboard) {
  auto cat = StartCat();
  const std::string script = file_.string() + ".bsq";
  std::ofstream(script, std::ios::binary)
      << "Keyon num\r\nSendkeys \"run {ENTER}\"\r\nSendkeys "
         "\"/Sdone{ENTER}\"\r\n";
  Peer run({BRISQUEL_BINARY, "--desktop=x11", script});
  ASSERT_TRUE(WaitUntil([&] { return run.Exited(); }));
  EXPECT_EQ(run.status(), 0);
  EXPECT_TRUE(FileBecomes("run \nDone\n")) << ReadFile(file_);
  EXPECT_TRUE(LightOn("Num Lock"));
  // Nothing the job pressed is still down after it.
  KeyStateArray state = keyboard_->GetKeyboardState();
  EXPECT_FALSE(state[vk::kShift] & kKeyDown);
  SetLightState(*keyboard_, kKeyOff, vk::kNumLock);
  std::filesystem::remove(script);
}

TEST_F(X11KeyboardTest, GermanLayoutTypesTheRightCharacters) {
  LayoutGuard guard;
  int status = -1;
  Output("setxkbmap de", &status);
  ASSERT_EQ(status, 0) << "setxkbmap de failed";
  auto cat = StartCat();
  Send("zyZY@äöüß€|~{ENTER}");
  EXPECT_TRUE(FileBecomes("zyZY@äöüß€|~\n")) << ReadFile(file_);
}

TEST_F(X11KeyboardTest, LightCommandsSetTheRealLights) {
  struct Light {
    uint8_t key;
    const char* name;
  };
  for (Light light :
       {Light{vk::kNumLock, "Num Lock"}, Light{vk::kCapital, "Caps Lock"},
        Light{vk::kScroll, "Scroll Lock"}}) {
    SCOPED_TRACE(light.name);
    SetLightState(*keyboard_, kKeyOn, light.key);
    EXPECT_TRUE(WaitUntil([&] { return LightOn(light.name); }));
    EXPECT_TRUE(keyboard_->GetKeyboardState()[light.key] & kKeyToggled);
    SetLightState(*keyboard_, kToggle, light.key);
    EXPECT_TRUE(WaitUntil([&] { return !LightOn(light.name); }));
    SetLightState(*keyboard_, kToggle, light.key);
    EXPECT_TRUE(WaitUntil([&] { return LightOn(light.name); }));
    SetLightState(*keyboard_, kKeyOff, light.key);
    EXPECT_TRUE(WaitUntil([&] { return !LightOn(light.name); }));
    EXPECT_FALSE(keyboard_->Lights().caps || keyboard_->Lights().num ||
                 keyboard_->Lights().scroll);
  }
  // A light switched by a key press outside the program reads back too.
  Output("xdotool key Num_Lock");
  EXPECT_TRUE(WaitUntil([&] { return keyboard_->Lights().num; }));
  SetLightState(*keyboard_, kKeyOff, vk::kNumLock);
}

// Caps Lock toggles at each press of its key, as on a PC, though X unlocks
// it only when the key comes up again; so a key text can switch it twice.
TEST_F(X11KeyboardTest, EachCapsLockInAKeyTextTogglesIt) {
  auto cat = StartCat();
  struct Case {
    const char* text;
    const char* typed;
  };
  std::string expected;
  for (Case c : {Case{"1:{CAP}{CAP}x{ENTER}", "1:x\n"},
                 Case{"{CAP}a{CAP}b{CAP}c{CAP}d{ENTER}", "AbCd\n"},
                 Case{"{CAP}q{ENTER}", "Q\n"}, Case{"{CAP}q{ENTER}", "q\n"}}) {
    SCOPED_TRACE(c.text);
    Send(c.text);
    expected += c.typed;
    EXPECT_TRUE(FileBecomes(expected)) << ReadFile(file_);
  }
  EXPECT_FALSE(LightOn("Caps Lock")) << "Caps Lock left on";
  EXPECT_FALSE(keyboard_->Lights().caps);
}

// {KP1} means the pad's 1, not End: it types the digit whether Num Lock
// is on or off, and leaves Num Lock as it was.
TEST_F(X11KeyboardTest, PadKeysTypeTheirDigitsWhateverNumLockSays) {
  auto cat = StartCat();
  std::string expected;
  for (bool num_lock : {false, true, false}) {
    SCOPED_TRACE(num_lock ? "Num Lock on" : "Num Lock off");
    SetLightState(*keyboard_, num_lock ? kKeyOn : kKeyOff, vk::kNumLock);
    Send("{KP1}{KP5}{KP.}{KP*}{KP0}/S{KP9}{ENTER}");
    expected += "15.*09\n";
    EXPECT_TRUE(FileBecomes(expected)) << ReadFile(file_);
    EXPECT_EQ(LightOn("Num Lock"), num_lock);
  }
}

// Another client holding the keyboard for a while, as a menu does: a child
// process that grabs it, says so, and lets go after `hold`.
class KeyboardHolder {
 public:
  explicit KeyboardHolder(std::chrono::milliseconds hold) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      Display* d = XOpenDisplay(nullptr);
      if (d == nullptr) _exit(1);
      while (XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync,
                           GrabModeAsync, CurrentTime) != GrabSuccess) {
        usleep(10000);
      }
      XSync(d, False);
      if (write(fds[1], "g", 1) != 1) _exit(1);
      std::this_thread::sleep_for(hold);
      XUngrabKeyboard(d, CurrentTime);
      XSync(d, False);
      _exit(0);
    }
    close(fds[1]);
    char byte = 0;
    grabbed_ = read(fds[0], &byte, 1) == 1;
    close(fds[0]);
  }
  ~KeyboardHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool grabbed() const { return grabbed_; }

 private:
  pid_t pid_ = -1;
  bool grabbed_ = false;
};

TEST_F(X11KeyboardTest, ACaptureWaitsUntilAnotherProgramLetsGoOfTheKeyboard) {
  KeyboardHolder holder(std::chrono::milliseconds(1500));
  ASSERT_TRUE(holder.grabbed());
  KeyNameHook hook;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(keyboard_->SetKeyHook(&hook));
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(1000))
      << "the capture did not wait for the keyboard";
  Peer press({"xdotool", "key", "F5"});
  EXPECT_TRUE(WaitUntil([&] { return hook.arrived(); },
                        [&] { keyboard_->WaitForKeyEvents(); }));
  keyboard_->SetKeyHook(nullptr);
  EXPECT_EQ(keyboard_->GetKeyNameText(hook.key_info()), "F5");
  // Killed between its press and release, it would leave F5 down.
  WaitUntil([&] { return press.Exited(); });
}

TEST_F(X11KeyboardTest, TheBreakKeyEndsTheWaitForAHeldKeyboard) {
  // Ctrl+C at the terminal after a few tests of the Break key.
  struct SoonPressed : BreakKey {
    uint16_t State() override { return ++tests > 10 ? 1 : 0; }
    int tests = 0;
  } terminal;
  X11BreakKey break_key(*connection_, &terminal);
  X11KeyboardOptions options;
  options.break_key = &break_key;
  options.record_directory.clear();
  X11Keyboard keyboard(*connection_, options);
  KeyboardHolder holder(std::chrono::seconds(30));
  ASSERT_TRUE(holder.grabbed());
  KeyNameHook hook;
  EXPECT_FALSE(keyboard.SetKeyHook(&hook));
  EXPECT_GT(terminal.tests, 10);
}

// Runs a capture while `keys` are pressed by xdotool; the grab is in place
// before the peer starts, so no key can slip past it.
template <typename Hook>
bool CaptureWhilePressed(Keyboard& keyboard, Hook& hook,
                         const std::string& keys) {
  if (!keyboard.SetKeyHook(&hook)) return false;
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "20"};
  std::istringstream names(keys);
  for (std::string name; names >> name;) argv.push_back(name);
  Peer press(argv);
  bool arrived = WaitUntil([&] { return hook.arrived(); },
                           [&] { keyboard.WaitForKeyEvents(); });
  keyboard.SetKeyHook(nullptr);
  WaitUntil([&] { return press.Exited(); });
  return arrived;
}

TEST_F(X11KeyboardTest, CaptureTakesKeysTheFocusedClientNeverSees) {
  auto cat = StartCat();
  struct Case {
    const char* keys;
    const char* name;
  };
  for (Case c : {Case{"F1", "F1"}, Case{"Return", "Enter"},
                 Case{"Home", "Home"}, Case{"KP_Home", "Num 7"}, Case{"a", "A"},
                 Case{"Delete", "Delete"}, Case{"KP_Enter", "Num Enter"}}) {
    SCOPED_TRACE(c.keys);
    KeyNameHook hook;
    ASSERT_TRUE(CaptureWhilePressed(*keyboard_, hook, c.keys));
    EXPECT_EQ(keyboard_->GetKeyNameText(hook.key_info()), c.name);
  }
  CharacterHook character(*keyboard_);
  ASSERT_TRUE(CaptureWhilePressed(*keyboard_, character, "shift+q"));
  EXPECT_EQ(character.text(), "Q");
  CharacterHook digit(*keyboard_);
  ASSERT_TRUE(CaptureWhilePressed(*keyboard_, digit, "F2 shift+2"));
  EXPECT_EQ(digit.text(), "@");
  // Nothing captured reached cat: only what is typed afterwards does.
  Send("after{ENTER}");
  EXPECT_TRUE(FileBecomes("after\n")) << ReadFile(file_);
}

}  // namespace
}  // namespace brisquel
