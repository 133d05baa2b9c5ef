// Whole runs of the program on the X11 desktop: the command line chooses
// it, scripts act on real windows, and Ctrl+Break ends a job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "interp/window_lookup.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

namespace brisquel {
namespace {

using testing::Output;
using testing::Peer;
using testing::WaitUntil;
using testing::X11Test;

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One run of the program with its error output kept in a file.
class ProgramRun {
 public:
  // `name`: the script file's name in $HOME; one of its own when empty.
  ProgramRun(const std::string& script_text, std::vector<std::string> options,
             const std::string& name = "") {
    std::string home = getenv("HOME");
    // With no name given the files are job0.bsq, job1.bsq and so on. Runs given the same name
    // share the script and its .stderr file, and the later run overwrites both.
    script_ =
        home + "/" +
        (name.empty() ? "job" + std::to_string(counter_++) + ".bsq" : name);
    // Written and closed within this statement, before the child can read it.
    std::ofstream(script_, std::ios::binary) << script_text;
    stderr_ = script_ + ".stderr";
    // `options` holds the program's path as well as its arguments. Going through env lets a caller
    // put variables in front: "DISPLAY=:32767", the program, "--desktop=x11" runs that program
    // with the changed display and the script as its last argument.
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script_);
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn. The
    // list ends with a null pointer, as exec requires.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input is empty and normal output is dropped; error output alone is kept, for Stderr() to
    // read.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawnp(&pid_, "env", &actions, nullptr, args.data(), environ) !=
        0) {
      // Zero stands for no child: Ended() is then true at once and Finish() gives -1. It also
      // keeps the destructor from calling kill(), which for pid 0 would signal the test's own
      // process group.
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ProgramRun() {
    // A run that a failed test leaves behind is killed and then reaped, so it neither disturbs the
    // next test nor stays as a zombie.
    if (!Ended()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ended() {
    // A child can be reaped just once, so after that the answer comes from ended_ and waitpid is
    // not asked again.
    if (pid_ <= 0 || ended_) return true;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, so this never blocks.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ended_ = true;
    // Death by a signal has no exit status and gives -1, the same as a run that did not end.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }
  // Waits for the end; the exit status, -1 when it did not end.
  int Finish() {
    WaitUntil([&] { return Ended(); }, {}, std::chrono::seconds(60));
    return ended_ ? exit_status_ : -1;
  }
  std::string Stderr() const { return ReadFile(stderr_); }

 private:
  static inline int counter_ = 0;
  std::string script_;
  std::string stderr_;
  pid_t pid_ = 0;
  bool ended_ = false;
  int exit_status_ = -1;
};

class X11ScriptRunTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The test looks at the server through this desktop of its own, apart from the one the program
    // under test opens.
    desktop_ = std::make_unique<X11Desktop>(*connection_);
  }
  WindowHandle WaitForWindow(const std::string& title) {
    WindowHandle found = 0;
    // Waits for the window to be visible, not merely to exist. Poll() runs between the checks so
    // that this desktop keeps up with the server. If time runs out, the last lookup is returned, 0
    // when nothing had the title.
    WaitUntil(
        [&] {
          found = FindWindowByTitle(*desktop_, title);
          return found != 0 && desktop_->IsVisible(found);
        },
        [&] { desktop_->Poll(); });
    return found;
  }

  std::unique_ptr<X11Desktop> desktop_;
};

TEST_F(X11ScriptRunTest, CtrlBreakEndsAWaitWithUserBreak) {
  ProgramRun run("Wait 100\r\nMessage \"not reached\"\r\n",
                 {BRISQUEL_BINARY, "--desktop=x11"});
  // Pressed until the job has taken the key and ended; presses before the
  // grab go nowhere.
  bool ended = WaitUntil([&] { return run.Ended(); },
                         [&] { Output("xdotool key ctrl+Pause"); },
                         std::chrono::seconds(30));
  ASSERT_TRUE(ended) << run.Stderr();
  EXPECT_EQ(run.Finish(), 130);
  // A message box would leave its text on standard error, so the missing "not reached" shows that
  // the job stopped inside the Wait.
  std::string err = run.Stderr();
  EXPECT_NE(err.find("USER_BREAK"), std::string::npos) << err;
  EXPECT_EQ(err.find("not reached"), std::string::npos) << err;
}

TEST_F(X11ScriptRunTest, ScriptActsOnRealWindowsByDefault) {
  Peer peer({"xmessage", "-title", "ScriptPeer window", "-geometry", "+200+200",
             "a peer"});
  WindowHandle window = WaitForWindow("ScriptPeer");
  ASSERT_NE(window, 0);
  // No --desktop: a display is there, so the run takes it.
  ProgramRun moved(
      "Move \"scriptpeer\" To 100 80\r\nSize \"ScriptPeer\" 320 210\r\n",
      {BRISQUEL_BINARY});
  // The run must be over before the rectangle is read, since both commands change it.
  ASSERT_EQ(moved.Finish(), 0) << moved.Stderr();
  Rect rect;
  ASSERT_TRUE(desktop_->GetWindowRect(window, &rect));
  // Right and bottom are the last pixels inside the window: a width of 320 from 100 ends at 419, a
  // height of 210 from 80 ends at 289.
  EXPECT_EQ(rect, (Rect{100, 80, 100 + 319, 80 + 209}));

  ProgramRun closed("Close \"ScriptPeer\"\r\n",
                    {BRISQUEL_BINARY, "--desktop=x11"});
  ASSERT_EQ(closed.Finish(), 0) << closed.Stderr();
  // The peer's exit shows that the window really closed, and the next run relies on it being gone:
  // its Activate has to fail.
  EXPECT_TRUE(WaitUntil([&] { return peer.Exited(); }));

  // On a display the error box is a real window; the answers file answers it
  // the way a user would and shows it on standard error.
  std::string answers = std::string(getenv("HOME")) + "/missing.answers";
  std::ofstream(answers) << "No\n";
  ProgramRun missing("Activate \"ScriptPeer\"\r\n",
                     {BRISQUEL_BINARY, "--answers=" + answers});
  EXPECT_EQ(missing.Finish(), 1);
  EXPECT_NE(missing.Stderr().find("No window exists with the title specified"),
            std::string::npos)
      << missing.Stderr();
}

TEST_F(X11ScriptRunTest, ScriptWindowIsMadeAndReadBack) {
  ProgramRun run(
      "CreateWindow @A 100 100 200 150\r\nPaintWindow @A RED\r\n"
      "WriteText @A \"drawn\" 10 20\r\nGetText @A $B\r\nMessage $B\r\n"
      "DestroyWindow @A\r\n",
      {BRISQUEL_BINARY, "--desktop=x11"});
  EXPECT_EQ(run.Finish(), 0) << run.Stderr();
  // GetText puts the window's title into $B and Message shows it. The expected text is the title,
  // not the "drawn" that WriteText painted inside.
  EXPECT_NE(run.Stderr().find("UserWindow"), std::string::npos) << run.Stderr();
}

// The windows the test's own desktop sees now, as a fixture for the
// built-in desktop: the same titles, places, Z order and active window.
std::string FixtureOf(X11Desktop& desktop) {
  std::string windows;
  for (WindowHandle window : desktop.TopLevelWindows()) {
    // The test's own main window is no part of the scene that the scripts act on.
    if (window == desktop.MainWindow()) continue;
    Rect rect;
    if (!desktop.GetWindowRect(window, &rect)) continue;
    // The separator goes before every entry but the first, as JSON allows no comma after the last
    // one.
    if (!windows.empty()) windows += ",\n";
    windows +=
        "{\"title\": \"" + desktop.WindowText(window) + "\", \"rect\": [" +
        std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
        std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "]" +
        (window == desktop.ActiveWindow() ? ", \"active\": true" : "") + "}";
  }
  return "{\"screen\": [" + std::to_string(desktop.ScreenWidth()) + ", " +
         std::to_string(desktop.ScreenHeight()) + "],\n\"windows\": [\n" +
         windows + "]}\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line end, and a final newline adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(X11ScriptRunTest, ARealRunTracesWhatADryRunTraces) {
  // Alpha stays open through both entries; Beta is started anew for each, because the script
  // closes it.
  Peer alpha(
      {"xmessage", "-title", "Trace Alpha", "-geometry", "+200+150", "alpha"});
  ASSERT_NE(WaitForWindow("Trace Alpha"), 0);
  const std::string home = getenv("HOME");
  const std::string fixture = home + "/trace-fixture.json";

  // Ends by waiting for Beta to close, so that the real run does not finish while the peer is
  // still shutting its window.
  const std::string script =
      "Activate \"Trace Alpha\"\r\n"
      "Move \"Trace Alpha\" 120 90\r\n"
      "Size \"Trace Alpha\" 300 200\r\n"
      "$[0] = \"copied\"\r\n"
      "SetClipboard 0 0\r\n"
      "Hide \"Trace Beta\"\r\n"
      "Unhide \"Trace Beta\"\r\n"
      "Activate \"Trace Alpha\"\r\n"
      "CreateWindow @A 10 10 100 50\r\n"
      "WriteText @A \"hi\" 5 5\r\n"
      "PaintWindow @A RED\r\n"
      "DestroyWindow @A\r\n"
      "Flash 1 \"Trace Beta\"\r\n"
      "Beep 1\r\n"
      "Close \"Trace Beta\"\r\n"
      "Wait Until \"Trace Beta\" Closes\r\n";
  // Each entry of the program: the console, and the editor's run of a
  // script named on the command line (a real window, dialogs as windows).
  struct Entry {
    const char* name;
    std::vector<std::string> real;
    std::vector<std::string> dry;
  };
  const Entry entries[] = {
      {"console", {"--desktop=x11"}, {"--headless"}},
      {"editor", {}, {"--desktop=sim"}},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const std::string real_trace = home + "/real.trace";
    const std::string dry_trace = home + "/dry.trace";
    std::vector<std::string> real_options = {BRISQUEL_BINARY,
                                             "--trace=" + real_trace};
    real_options.insert(real_options.end(), entry.real.begin(),
                        entry.real.end());
    std::vector<std::string> dry_options = {BRISQUEL_BINARY,
                                            "--desktop-fixture=" + fixture,
                                            "--trace=" + dry_trace};
    dry_options.insert(dry_options.end(), entry.dry.begin(), entry.dry.end());
    {
      // The inner block ends Beta before the dry run, which takes its windows from the fixture
      // instead of the server.
      Peer beta({"xmessage", "-title", "Trace Beta", "-geometry", "+400+300",
                 "beta"});
      WindowHandle beta_window = WaitForWindow("Trace Beta");
      ASSERT_NE(beta_window, 0);
      // Beta is made active first, so the script's opening Activate of Alpha has a change to make.
      ASSERT_TRUE(desktop_->SetActiveWindow(beta_window));
      // Taken before the real run, which moves, resizes and closes windows: the dry run must start
      // from the same scene. Taking it per entry also picks up the place where the previous entry
      // left Alpha.
      std::ofstream(fixture) << FixtureOf(*desktop_);
      // Both runs use the same script path, so a record that names the script would not differ
      // between them.
      ProgramRun real(script, real_options, "trace.bsq");
      ASSERT_EQ(real.Finish(), 0) << real.Stderr();
    }
    ProgramRun dry(script, dry_options, "trace.bsq");
    ASSERT_EQ(dry.Finish(), 0) << dry.Stderr();

    // Line by line; but when the peer closes its window is its own business
    // (the built-in desktop closes it at the next poll), and so is how long
    // the wait for that took.
    std::vector<std::string> closed[2];
    // Index 0 is the real run and 1 the dry run, here and in `closed`.
    std::vector<std::string> lines[2] = {Lines(ReadFile(real_trace)),
                                         Lines(ReadFile(dry_trace))};
    for (int run = 0; run < 2; ++run) {
      std::erase_if(lines[run], [&](const std::string& line) {
        if (line.find(": window close ") != std::string::npos) {
          closed[run].push_back(line.substr(line.find(':')));
          return true;
        }
        return line.find(": time waited ") != std::string::npos;
      });
    }
    EXPECT_EQ(lines[0], lines[1]) << "fixture:\n" << ReadFile(fixture);
    // The set-aside closes must still agree in number, order and text.
    EXPECT_EQ(closed[0], closed[1]);
  }
}

TEST_F(X11ScriptRunTest, AProgramThatCannotStartSaysSoAndTheTraceSaysWhy) {
  const std::string home = getenv("HOME");
  const std::string answers = home + "/no.answers";
  const std::string trace = home + "/run.trace";
  // Answers the error box, so the run ends without a user.
  std::ofstream(answers) << "No\n";
  ProgramRun run("Run \"brisquel-no-such-program --x\" MIN\r\n",
                 {BRISQUEL_BINARY, "--desktop=x11", "--answers=" + answers,
                  "--trace=" + trace});
  EXPECT_EQ(run.Finish(), 1);
  EXPECT_NE(run.Stderr().find("A DOS error has occurred on line 1."),
            std::string::npos)
      << run.Stderr();
  // Standard error carries the general message for the user; the trace adds the system's own
  // reason for the failed start.
  EXPECT_NE(ReadFile(trace).find(
                "1: program start \"brisquel-no-such-program --x\" failed: "
                "No such file or directory\n"),
            std::string::npos)
      << ReadFile(trace);
}

// A plain TEST without the X11 fixture: it needs no working display, so it also runs where the
// others are skipped.
TEST(X11CommandLineTest, ADisplayThatCannotOpenIsSaidSo) {
  ProgramRun run("Beep\r\n",
                 {"DISPLAY=:32767", BRISQUEL_BINARY, "--desktop=x11"});
  // Status 2 sets a display that cannot be opened apart from the 1 of a script that ended on an
  // error.
  EXPECT_EQ(run.Finish(), 2);
  std::string err = run.Stderr();
  EXPECT_NE(err.find("brisquel: cannot open the X display ':32767'"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
}  // namespace brisquel
