// Scripts run by the real program against a real sound server: the
// program's own choice of sound library, without a fixture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sound/sound_test_support.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using sound_testing::kToneLength;
using sound_testing::NonePlaying;
using sound_testing::SinkInputs;
using sound_testing::SomePlaying;
using sound_testing::WaitForSinkInputs;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The terminal a script's dialogs read their answers from.
class Terminal {
 public:
  // The slave side can be opened only after grantpt and unlockpt. If a step fails, slave() stays
  // empty, which the test checks before using it. O_NOCTTY keeps the terminal from becoming the
  // test's own controlling terminal.
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_ = ptsname(master_);
    }
  }
  ~Terminal() {
    if (master_ >= 0) close(master_);
  }
  // A copy would close the same descriptor a second time.
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const std::string& slave() const { return slave_; }
  void Type(std::string_view line) {
    // The newline completes the line; a terminal in its usual line mode hands nothing to the
    // reader before it.
    std::string text = std::string(line) + "\n";
    // ASSERT leaves only Type() on failure: the calling test is marked as failed but runs on.
    ASSERT_EQ(write(master_, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
  }

 private:
  int master_ = -1;
  std::string slave_;
};

// A run of the program in a scratch working directory holding the tone as
// tone.wav and the scripts of this directory.
class ScriptRun {
 public:
  // The home directory is new and empty, so the settings of the user running the tests play no
  // part.
  ScriptRun() {
    fs::create_directories(work());
    fs::create_directories(scratch_.path() / "home" / ".config");
    fs::copy_file(sound_testing::ToneWav(), work() / "tone.wav");
    for (const char* script : {"sync.bsq", "loop.bsq", "unknown.bsq"}) {
      fs::copy_file(fs::path(BRISQUEL_SOURCE_DIR) / "tests" / "sound" / script,
                    work() / script);
    }
  }
  ~ScriptRun() {
    // Wait() sets pid_ to 0 once the child is reaped, so a number the system may have reused is
    // not signalled. A child still running is killed and reaped before scratch_ removes its files.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  fs::path work() const { return scratch_.path() / "work"; }
  std::string Stderr() const { return Read(scratch_ / "stderr.txt"); }
  std::string TraceText() const { return Read(scratch_ / "trace.txt"); }

  // Starts `brisquel --headless --trace=... SCRIPT` with standard input from
  // `input` (a file or a terminal).
  bool Start(const std::string& script, const std::string& input) {
    std::vector<std::string> argv = {BRISQUEL_BINARY, "--headless",
                                     "--trace=" + (scratch_ / "trace.txt"),
                                     script};
    // The environment is built afresh instead of inherited, so locale, time zone and home are the
    // same on every machine.
    std::vector<std::string> env = {
        "HOME=" + (scratch_ / "home"),
        "XDG_CONFIG_HOME=" + (scratch_ / "home/.config"),
        "LC_ALL=C.UTF-8",
        "TZ=UTC",
    };
    // Passed on only where set: what the child needs to find programs and the sound server, and
    // the sanitizers' options.
    for (const char* name :
         {"PATH", "PULSE_SERVER", "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH",
          "XDG_RUNTIME_DIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = getenv(name)) {
        env.push_back(std::string(name) + "=" + value);
      }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string err = scratch_ / "stderr.txt";
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added. This one makes the bare script name resolve in
    // the work directory.
    posix_spawn_file_actions_addchdir_np(&actions, work().c_str());
    // These arrays point into the strings of argv and env, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> c_argv = Pointers(argv), c_env = Pointers(env);
    // Reports failure through its return value, not errno, and does not search PATH for the
    // program.
    int error = posix_spawn(&pid_, c_argv[0], &actions, nullptr, c_argv.data(),
                            c_env.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
  }

  // The exit status, or nullopt when the program did not end in time.
  std::optional<int> Wait(milliseconds limit = milliseconds(30000)) {
    auto deadline = Clock::now() + limit;
    int status = 0;
    // With WNOHANG, 0 means the child is still running.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      // pid_ is kept on a timeout, so the destructor still kills the child.
      if (Clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(milliseconds(5));
    }
    pid_ = 0;
    // Death by a signal gives nullopt, just as a timeout does, so comparing the result with 0
    // fails for both.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status))
                             : std::nullopt;
  }

  // Waits until standard error holds `text`.
  bool WaitForStderr(std::string_view text,
                     milliseconds limit = milliseconds(10000)) {
    auto deadline = Clock::now() + limit;
    // Reads the whole file again on each pass. Text written before the call counts too, so
    // successive waits need different words.
    while (Stderr().find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
  }

 private:
  // A file that does not exist yet reads as empty, which lets WaitForStderr() poll from the very
  // start.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Takes the strings by non-const reference because posix_spawn wants char*; the null pointer
  // ends the list.
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  testing::ScratchDirectory scratch_;
  pid_t pid_ = 0;
};

class SoundScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(3000)))
        << "the sound server is not there or is busy";
  }
  ScriptRun run_;
};

TEST_F(SoundScripts, ASynchronousPlayLastsTheWholeSound) {
  Clock::time_point start = Clock::now();
  ASSERT_TRUE(run_.Start("sync.bsq", "/dev/null"));
  EXPECT_EQ(run_.Wait(), 0) << run_.Stderr();
  // The time includes starting and ending the program, so only a lower bound is checked.
  EXPECT_GE(Clock::now() - start, kToneLength);
  EXPECT_EQ(run_.Stderr(), "");
  // The record gives the name in capitals but the path in the file's own lower case.
  std::string played = "2: sound play \"TONE.WAV\" -> \"" +
                       (run_.work() / "tone.wav").string() +
                       "\" flags 0x0002\n";
  EXPECT_NE(run_.TraceText().find(played), std::string::npos)
      << run_.TraceText();
}

TEST_F(SoundScripts, ALoopPlaysUntilOff) {
  Terminal terminal;
  ASSERT_FALSE(terminal.slave().empty());
  ASSERT_TRUE(run_.Start("loop.bsq", terminal.slave()));
  // The script's text on standard error tells how far it has got, so the server is not asked
  // before the loop has started.
  ASSERT_TRUE(run_.WaitForStderr("looping")) << run_.Stderr();
  EXPECT_TRUE(WaitForSinkInputs(SomePlaying, milliseconds(3000)));
  // Still playing after the sound's length, several times over.
  std::this_thread::sleep_for(3 * kToneLength);
  // Allows up to 1 s because a single look could fall between two replays, when no stream exists.
  EXPECT_TRUE(WaitForSinkInputs(SomePlaying, milliseconds(1000)));
  // The first answer lets the script go on to stop the loop; the second, further down, lets it
  // end.
  terminal.Type("OK");
  ASSERT_TRUE(run_.WaitForStderr("stopped")) << run_.Stderr();
  EXPECT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(2000)));
  // Twice the tone's length, 800 ms, gives a replay that wrongly survived the stop time to show
  // up.
  std::this_thread::sleep_for(2 * kToneLength);
  EXPECT_EQ(SinkInputs(), std::vector<std::string>{});
  terminal.Type("OK");
  EXPECT_EQ(run_.Wait(), 0) << run_.Stderr();
  EXPECT_NE(run_.TraceText().find("5: sound stop\n"), std::string::npos)
      << run_.TraceText();
}

TEST_F(SoundScripts, WhatCannotBeFoundPlaysNothingAndIsNoError) {
  ASSERT_TRUE(run_.Start("unknown.bsq", "/dev/null"));
  EXPECT_EQ(run_.Wait(), 0);
  EXPECT_EQ(run_.Stderr(), "");
  std::string trace = run_.TraceText();
  for (const char* record :
       {"2: sound not found \"C:\\\\NO\\\\SUCH\\\\SOUND.WAV\"",
        "3: sound not found \"no-such-sound-at-all\"",
        "4: sound not found \"nothing at all\""}) {
    // Looks for each record anywhere in the trace, so other records may stand between them, and a
    // missing one does not hide the next.
    EXPECT_NE(trace.find(record), std::string::npos) << record << "\n" << trace;
  }
  EXPECT_EQ(SinkInputs(), std::vector<std::string>{});
}

}  // namespace
}  // namespace brisquel
