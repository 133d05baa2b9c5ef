// The keyboard on a real X server: SENDKEYS typing into an xterm that runs
// `cat > FILE`, the lights read back with xset, and key capture of keys
// pressed by a peer (xdotool) while an xterm has the focus.
#include "host/x11/x11_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/system/key_capture.h"
#include "commands/system/key_commands.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::Peer;
using testing::WaitUntil;

constexpr uint16_t kKeyOn = 38;
constexpr uint16_t kKeyOff = 39;
constexpr uint16_t kToggle = 40;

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

class X11KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP()
          << "needs an X display; run under tests/x11/run-under-xvfb.sh";
    }
    std::string error;
    connection_ = X11Connection::Open("", &error);
    ASSERT_TRUE(connection_) << error;
    desktop_ = std::make_unique<X11Desktop>(*connection_);
    keyboard_ = std::make_unique<X11Keyboard>(*connection_);
    file_ = std::filesystem::temp_directory_path() /
            ("brisquel-keys-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(file_);
  }
  void TearDown() override {
    keyboard_.reset();
    if (!file_.empty()) std::filesystem::remove(file_);
  }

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

  std::unique_ptr<X11Connection> connection_;
  std::unique_ptr<X11Desktop> desktop_;
  std::unique_ptr<X11Keyboard> keyboard_;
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
  // More different characters than there are spare key codes, so bindings
  // are lent out again while typing.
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
