// Typing on a real X server, checked character by character: text with many
// characters outside the keymap on US and German layouts into xterm, key
// codes lent again and again to a client that reads its keys slowly, and
// the keymap as it was once the keyboard has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "base/utf8_codec.h"
#include "commands/system/key_commands.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard.h"
#include "tests/support/scratch_directory.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::WaitUntil;

// 40 characters no US or German key types: Cyrillic, Greek, CJK, emoji.
const std::u32string& OutsideCharacters() {
  static const std::u32string kCharacters =
      U"жщыэюяъфцч"
      U"αβγδεζηθλπ"
      U"日本語中文字漢東京山"
      U"😀🎉🚀🌍🍕🐍💡🔥🎵✨";
  return kCharacters;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(c, &out);
  return out;
}

// A client of its own that reads each key `delay` after it arrives and
// writes the character the key types, as Xlib looks it up, to a pipe.
// It lives in a child process, so that it lags behind like any other. Like
// every toolkit it holds the keymap from its start, and with it the notices
// of changes to it.
class SlowKeyClient {
 public:
  SlowKeyClient(const std::string& title, std::chrono::milliseconds delay) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      Run(title, delay, fds[1]);
      _exit(0);
    }
    close(fds[1]);
    read_ = fds[0];
    fcntl(read_, F_SETFL, O_NONBLOCK);
  }
  ~SlowKeyClient() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (read_ >= 0) close(read_);
  }

  // Everything it has written so far; "ready\n" comes first.
  const std::string& Received() {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(read_, buffer, sizeof buffer)) > 0) {
      received_.append(buffer, static_cast<size_t>(got));
    }
    return received_;
  }

 private:
  static void Run(const std::string& title, std::chrono::milliseconds delay,
                  int out) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 50, 300, 100, 1,
                                   0, 0xFFFFFF);
    XStoreName(d, w, title.c_str());
    XSelectInput(d, w, KeyPressMask | StructureNotifyMask);
    XMapWindow(d, w);
    for (XEvent e; XNextEvent(d, &e), e.type != MapNotify;) {
    }
    XKeysymToKeycode(d, 'a');
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    if (write(out, "ready\n", 6) != 6) return;
    while (true) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MappingNotify) {
        XRefreshKeyboardMapping(&e.xmapping);
      } else if (e.type == KeyPress) {
        std::this_thread::sleep_for(delay);
        char text[16];
        KeySym sym = NoSymbol;
        XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
        std::string typed;
        if (char32_t c = CharacterOfKeysym(sym); c >= 0x20)
          AppendUtf8(c, &typed);
        if (!typed.empty() && write(out, typed.data(), typed.size()) !=
                                  static_cast<ssize_t>(typed.size())) {
          return;
        }
      }
    }
  }

  pid_t pid_ = -1;
  int read_ = -1;
  std::string received_;
};

// Gives the window titled `title` the focus through the window manager and
// waits until it has it: a window that takes the focus itself may lose it
// again to the manager, which settles its own focus a moment after a map.
bool FocusWindowTitled(const std::string& title) {
  std::string id;
  if (!WaitUntil([&] {
        id = Output("xdotool search --name '^" + title + "$'");
        return !id.empty();
      })) {
    return false;
  }
  id = id.substr(0, id.find('\n'));
  Output("xdotool windowactivate --sync " + id);
  Output("xdotool windowfocus --sync " + id);
  return WaitUntil(
      [&] { return Output("xdotool getwindowfocus").find(id) == 0; });
}

std::string KeymapDump() {
  return Output("xkbcomp -xkb \"$DISPLAY\" -");
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An xterm running `cat > FILE` with the focus.
class CatTerminal {
 public:
  explicit CatTerminal(const std::string& file) : file_(file) {
    std::filesystem::remove(file_);
    const std::string title = "brisquel-cat-" + std::to_string(getpid());
    peer_ = std::make_unique<testing::Peer>(std::vector<std::string>{
        "env", "LC_ALL=C.UTF-8", "xterm", "-u8", "-T", title, "-e", "sh", "-c",
        "exec cat > '" + file_ + "'"});
    ready_ = WaitUntil([&] { return std::filesystem::exists(file_); }) &&
             FocusWindowTitled(title);
  }
  ~CatTerminal() { std::filesystem::remove(file_); }
  bool ready() const { return ready_; }
  bool Holds(const std::string& expected) {
    return WaitUntil([&] { return ReadFile(file_) == expected; });
  }
  std::string Text() const { return ReadFile(file_); }

 private:
  std::string file_;
  std::unique_ptr<testing::Peer> peer_;
  bool ready_ = false;
};

// Leaves the US layout behind whatever a test set.
struct LayoutGuard {
  ~LayoutGuard() { Output("setxkbmap us"); }
};

class X11TypingTest : public testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop_ = std::make_unique<X11Desktop>(*connection_);
  }

  std::unique_ptr<X11Desktop> desktop_;
};

// Three codes for 40 characters: every few characters a code is given to
// another one while the client is still reading keys typed before. Each
// key must reach it with the character it was typed as.
TEST_F(X11TypingTest, CodesLentAgainNeverReachALaggingClientAsTheirOldOnes) {
  const std::string title = "brisquel-slow-" + std::to_string(getpid());
  SlowKeyClient client(title, std::chrono::milliseconds(2));
  ASSERT_TRUE(WaitUntil([&] { return client.Received() == "ready\n"; }));
  ASSERT_TRUE(FocusWindowTitled(title));
  X11KeyboardOptions options;
  options.max_lent_codes = 3;
  options.record_directory.clear();
  std::u32string text;
  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < OutsideCharacters().size(); ++i) {
      // Each round in another order, so codes move between characters.
      text += OutsideCharacters()[(i * (2 * round + 1)) %
                                  OutsideCharacters().size()];
    }
  }
  {
    X11Keyboard keyboard(*connection_, options);
    for (size_t at = 0; at < text.size(); at += 40) {
      SendKeyText(keyboard, *desktop_, Utf8(text.substr(at, 40)));
    }
    EXPECT_EQ(keyboard.LentKeycodes().size(), 3u);
  }
  const std::string expected = "ready\n" + Utf8(text);
  EXPECT_TRUE(
      WaitUntil([&] { return client.Received().size() >= expected.size(); }));
  EXPECT_EQ(client.Received(), expected);
}

// Text of many characters outside the keymap among the keymap's own, as a
// user writes it, into a real terminal: on a US layout, then on a German one
// with its AltGr characters. Each round is a new run (a new keyboard that
// binds from nothing); every character is checked, and afterwards the
// keymap is exactly what it was.
TEST_F(X11TypingTest, MixedTextArrivesExactlyAndTheKeymapIsGivenBack) {
  LayoutGuard guard;
  struct Layout {
    const char* name;
    std::string keymap_text;  // what only this layout's keys type
  };
  for (const Layout& layout :
       {Layout{"us", "Quick, brown; fox! 0-9 ~`'\""},
        Layout{
            "de",
            "Zw\xC3\xB6lf \xC3\x9F\xC3\xA4 @\xE2\x82\xAC/{[]}\\|~\xC2\xB5"}}) {
    SCOPED_TRACE(layout.name);
    int status = -1;
    Output(std::string("setxkbmap ") + layout.name, &status);
    ASSERT_EQ(status, 0);
    const std::string before = KeymapDump();
    testing::ScratchDirectory scratch;
    CatTerminal cat(scratch / "typed");
    ASSERT_TRUE(cat.ready()) << "the xterm did not appear or take the focus";
    std::string expected;
    for (int round = 0; round < 5; ++round) {
      std::string text = layout.keymap_text;
      for (size_t i = 0; i < OutsideCharacters().size(); ++i) {
        text += static_cast<char>('a' + (i + round) % 26);
        text += Utf8(OutsideCharacters().substr(
            (i * 7 + round) % OutsideCharacters().size(), 1));
      }
      X11Keyboard keyboard(*connection_);
      SendKeyText(keyboard, *desktop_, text + "{ENTER}");
      // What the key text types: "/{" is a brace.
      std::string typed = text;
      if (size_t slash = typed.find("/{"); slash != std::string::npos) {
        typed.erase(slash, 1);
      }
      expected += typed + "\n";
    }
    EXPECT_TRUE(cat.Holds(expected)) << cat.Text();
    EXPECT_EQ(KeymapDump(), before);
  }
}

}  // namespace
}  // namespace brisquel
