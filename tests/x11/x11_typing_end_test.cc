// How a run that types characters outside the keymap ends: on SIGTERM or
// SIGHUP as on a break, with every key code given back and no key held; on
// a lost connection, with the codes given back over a new one; and after
// SIGKILL, with the codes given back by the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using testing::Output;
using testing::Peer;
using testing::WaitUntil;

// A script that types, without end, forty characters no US key types.
constexpr char kTypingLoop[] =
    ":Again\r\n"
    "Sendkeys \"\xD0\xB6\xD1\x89\xD1\x8B\xD1\x8D\xD1\x8E\xD1\x8F\xCE\xB1\xCE"
    "\xB2\xCE\xB3\xCE\xB4\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xF0\x9F\x98\x80"
    "\xF0\x9F\x8E\x89 abc{ENTER}\"\r\n"
    "Goto Again\r\n";

std::string KeymapDump() {
  return Output("xkbcomp -xkb \"$DISPLAY\" -");
}

// The program started on a script, in a private home and runtime directory.
class ProgramRun {
 public:
  ProgramRun(const fs::path& home, const std::string& script_text) {
    const fs::path script = home / "JOB.BSQ";
    std::ofstream(script, std::ios::binary) << script_text;
    std::vector<std::string> argv = {
        "env",
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
        BRISQUEL_BINARY,
        "--desktop=x11",
        "--answers=/dev/null",
        script.string()};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "env", &actions, nullptr, args.data(), environ) !=
        0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The status waitpid gave, once it has ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    WaitUntil(
        [&] {
          if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
          }
          return ended_;
        },
        {}, limit);
    return ended_ ? std::optional<int>(status_) : std::nullopt;
  }

 private:
  pid_t pid_ = 0;
  bool ended_ = false;
  int status_ = 0;
};

class X11TypingEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP()
          << "needs an X display; run under tests/x11/run-under-xvfb.sh";
    }
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    fs::create_directories(home_ / "runtime");
    fs::permissions(home_ / "runtime", fs::perms::owner_all);
    // The keys go to an xterm that throws them away.
    const std::string title = "brisquel-sink-" + std::to_string(getpid());
    sink_ = std::make_unique<Peer>(std::vector<std::string>{
        "xterm", "-T", title, "-e", "sh", "-c", "cat >/dev/null"});
    ASSERT_TRUE(WaitUntil([&] {
      return !Output("xdotool search --name '^" + title + "$'").empty();
    }));
    Output("xdotool search --name '^" + title + "$' windowactivate --sync");
    keymap_ = KeymapDump();
    held_before_ = KeysDown();
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  bool TypingHasBegun() {
    return WaitUntil([&] { return KeymapDump() != keymap_; });
  }
  std::vector<int> KeysDown() {
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    std::vector<int> down;
    for (int code = 0; code < 256; ++code) {
      if ((keys[code / 8] >> (code % 8)) & 1) down.push_back(code);
    }
    return down;
  }
  // Keys a run left down (others may be held from before).
  std::vector<int> KeysLeftDown() {
    std::vector<int> left;
    for (int code : KeysDown()) {
      if (std::find(held_before_.begin(), held_before_.end(), code) ==
          held_before_.end()) {
        left.push_back(code);
      }
    }
    return left;
  }
  bool NotesLeft() {
    const fs::path notes = home_ / "runtime" / "brisquel";
    return fs::exists(notes) && !fs::is_empty(notes);
  }

  Display* display_ = nullptr;
  testing::ScratchDirectory scratch_;
  fs::path home_ = scratch_.path();
  std::unique_ptr<Peer> sink_;
  std::string keymap_;
  std::vector<int> held_before_;
};

TEST_F(X11TypingEndTest, TerminationDuringTypingEndsTheJobAsABreakDoes) {
  for (int round = 0; round < 10; ++round) {
    const int signal_number = round % 2 == 0 ? SIGTERM : SIGHUP;
    SCOPED_TRACE("round " + std::to_string(round) + ", signal " +
                 std::to_string(signal_number));
    ProgramRun run(home_, kTypingLoop);
    ASSERT_TRUE(TypingHasBegun());
    kill(run.pid(), signal_number);
    std::optional<int> status = run.Wait(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(*status), 130) << "not ended as a break";
    EXPECT_EQ(KeymapDump(), keymap_) << "key codes left bound";
    EXPECT_EQ(KeysLeftDown(), std::vector<int>{});
    EXPECT_FALSE(NotesLeft());
  }
}

// A key wait has no Break test, but the program is on its way out.
TEST_F(X11TypingEndTest, TerminationEndsAKeyWaitToo) {
  ProgramRun run(home_, "Sendkeys \"\xD0\xB6\"\r\nGetkey $A\r\n");
  ASSERT_TRUE(TypingHasBegun());
  // The capture has the keyboard once nobody else can take it.
  ASSERT_TRUE(WaitUntil([&] {
    int grabbed = XGrabKeyboard(display_, DefaultRootWindow(display_), False,
                                GrabModeAsync, GrabModeAsync, CurrentTime);
    if (grabbed == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    return grabbed == AlreadyGrabbed;
  }));
  kill(run.pid(), SIGTERM);
  std::optional<int> status = run.Wait(std::chrono::seconds(2));
  ASSERT_TRUE(status.has_value()) << "the key wait went on";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 130);
  EXPECT_EQ(KeymapDump(), keymap_);
}

TEST_F(X11TypingEndTest, TheNextStartGivesBackWhatAKilledRunLeft) {
  {
    ProgramRun run(home_, kTypingLoop);
    ASSERT_TRUE(TypingHasBegun());
    kill(run.pid(), SIGKILL);
    ASSERT_TRUE(run.Wait(std::chrono::seconds(10)).has_value());
  }
  ASSERT_NE(KeymapDump(), keymap_) << "nothing was left to give back";
  ASSERT_TRUE(NotesLeft());
  ProgramRun next(home_, "#A = 1\r\n");
  std::optional<int> status = next.Wait(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(KeymapDump(), keymap_);
  EXPECT_FALSE(NotesLeft());
}

// The server cuts the connection (as `xkill` does); the server still runs,
// so the run gives the codes back over a new connection before it ends.
TEST_F(X11TypingEndTest, ALostConnectionStillGivesTheKeyCodesBack) {
  ProgramRun run(home_, kTypingLoop);
  ASSERT_TRUE(TypingHasBegun());
  std::string windows;
  ASSERT_TRUE(WaitUntil([&] {
    windows = Output("xdotool search --all --pid " + std::to_string(run.pid()) +
                     " --class VantrelWClass");
    return !windows.empty();
  })) << "the program's window was not found";
  XKillClient(display_, std::stoul(windows));
  XSync(display_, False);
  std::optional<int> status = run.Wait(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  EXPECT_TRUE(WaitUntil([&] { return KeymapDump() == keymap_; }));
  EXPECT_EQ(KeysLeftDown(), std::vector<int>{});
  EXPECT_FALSE(NotesLeft());
}

}  // namespace
}  // namespace brisquel
