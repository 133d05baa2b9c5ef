// Whole scripts against real GTK and Qt programs through the accessibility
// bus. Run by tests/a11y/run-with-a11y-bus.sh, which gives them a private
// X server, window manager, session bus and accessibility bus.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"

// POSIX leaves this declaration to the program. Run hands it to posix_spawnp so that the child
// inherits the display and bus addresses of the wrapper.
extern char** environ;

namespace brisquel {
namespace {

// A file that is missing or cannot be opened reads as an empty string, so tests can poll a log or
// a saved document before it exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A final newline adds no empty element: "ready\n" gives one line, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Polls every 100 ms, for what other processes do in their own time. The condition is tested
// before the clock, so it gets at least one try, and false is returned only once the deadline has
// passed.
bool WaitFor(const std::function<bool()>& done, int seconds = 15) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The titles of the top-level windows, as another program sees them.
std::string WindowList() {
  std::string list;
  // A failing wmctrl gives just an empty list, so a test waiting for a title times out and reports
  // it there.
  FILE* pipe = popen("wmctrl -l 2>/dev/null", "r");
  if (pipe == nullptr) return list;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) list += buffer;
  pclose(pipe);
  return list;
}

// The status stays -1 when the run could not be started or was ended by a signal; otherwise it is
// the exit code.
struct RunResult {
  int status = -1;
  std::string err;
  std::vector<std::string> trace;
};

// Gives each test a scratch directory, runs scripts in a separate Brisquel process and reads the
// outcome back from its trace, its stderr and the log of the Qt test program. Programs a script
// starts outlive the run, which lets tests look at their windows and files afterwards; TearDown
// ends them by the process ids that Run collected.
class A11yScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "needs the desktop of tests/a11y/run-with-a11y-bus.sh";
    }
    ASSERT_FALSE(scratch_.path().empty());
    dir_ = scratch_.path().string();
    log_ = dir_ + "/app.log";
  }

  // Also runs after a skipped or failed test. All programs get SIGTERM first, so they shut down
  // side by side rather than one after another.
  void TearDown() override {
    for (long pid : started_) kill(static_cast<pid_t>(pid), SIGTERM);
    for (long pid : started_) {
      // Signal 0 sends nothing and only tells whether the process exists. These are not children
      // of the test, so waitpid cannot wait for them. Each gets up to 50 x 50 ms = 2.5 s before
      // SIGKILL.
      for (int i = 0; i < 50 && kill(static_cast<pid_t>(pid), 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }

  // Runs `script` (lines joined with CR LF) on the real desktop.
  RunResult Run(const std::vector<std::string>& script,
                const std::vector<std::string>& answers = {}) {
    std::string text;
    for (const std::string& line : script) text += line + "\r\n";
    // The counter keeps the files of several runs in one test apart: job0, job1 and so on.
    std::string name = dir_ + "/job" + std::to_string(runs_++);
    std::ofstream(name + ".bsq", std::ios::binary) << text;
    std::ofstream answers_file(name + ".answers");
    for (const std::string& answer : answers) answers_file << answer << '\n';
    // Flushes the answers before the child is started. The script's stream is a temporary, closed
    // at the end of its own statement.
    answers_file.close();
    // The timeout command ends a run that is stuck after 120 s and then exits with 124, so a hang
    // shows up as a wrong status instead of blocking the waitpid below.
    std::vector<std::string> argv = {"timeout",
                                     "120",
                                     BRISQUEL_BINARY,
                                     "--answers=" + name + ".answers",
                                     "--trace=" + name + ".trace",
                                     name + ".bsq"};
    // These pointers lead into the strings of argv, which must stay unchanged until the spawn. The
    // null pointer marks the end of the list.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no input to read, nothing can wait for a person at the terminal; the dialogs are
    // answered from the answers file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string err_path = name + ".stderr";
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult result;
    pid_t pid = 0;
    if (posix_spawnp(&pid, "timeout", &actions, nullptr, args.data(),
                     environ) == 0) {
      int status = 0;
      // The trace and stderr are read only after this wait, when the interpreter has finished
      // writing its part.
      waitpid(pid, &status, 0);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.err = ReadFile(err_path);
    result.trace = Lines(ReadFile(name + ".trace"));
    // The number must end the record: "pid=1234" at the end gives 1234. The ids are kept even when
    // the test fails later, so TearDown still finds them.
    static const std::regex started("program start .* pid=([0-9]+)$");
    for (const std::string& record : result.trace) {
      std::smatch match;
      if (std::regex_search(record, match, started)) {
        started_.insert(std::stol(match[1]));
      }
    }
    return result;
  }

  // The error dialogs of a run: line number and message.
  static std::vector<std::pair<int, std::string>> Errors(
      const RunResult& result) {
    static const std::regex error(
        "^([0-9]+): dialog message caption=\"Brisquel - Error\" "
        "text=\"(.*) on line [0-9]+\\.");
    std::vector<std::pair<int, std::string>> errors;
    for (const std::string& record : result.trace) {
      std::smatch match;
      if (std::regex_search(record, match, error)) {
        errors.emplace_back(std::stoi(match[1]), match[2]);
      }
    }
    return errors;
  }

  // The texts of the script's own message boxes.
  static std::vector<std::string> Messages(const RunResult& result) {
    // Only boxes with an empty caption and a lone OK button match, which leaves out error dialogs
    // and boxes the script gave a caption. The text is as the trace writes it, with a line break
    // as a backslash and an n.
    static const std::regex message(
        "dialog message caption=\"\" text=\"(.*)\" buttons=OK");
    std::vector<std::string> texts;
    for (const std::string& record : result.trace) {
      std::smatch match;
      if (std::regex_search(record, match, message)) texts.push_back(match[1]);
    }
    return texts;
  }

  // Whole records, still with the script line number in front, so tests can check which command
  // wrote them.
  static std::vector<std::string> AccessibilityRecords(
      const RunResult& result) {
    std::vector<std::string> records;
    for (const std::string& record : result.trace) {
      if (record.find(": accessibility ") != std::string::npos) {
        records.push_back(record);
      }
    }
    return records;
  }

  // Reads the file afresh on each call, so it can be polled while the program is still appending.
  std::vector<std::string> AppLog() { return Lines(ReadFile(log_)); }

  // The lines that start our own Qt program, titled `title`.
  std::vector<std::string> StartApp(const std::string& title) {
    return {"Run \"" A11Y_TEST_APP " " + log_ + " '" + title + "'\"",
            "Wait Until \"" + title + "\" Opens", "Activate \"" + title + "\""};
  }

  testing::ScratchDirectory scratch_;
  std::string dir_;
  std::string log_;
  int runs_ = 0;
  std::set<long> started_;
};

// The message without its " on line N." ending, as Errors returns it.
const std::string kNoMenu = "No such menu exists as specified";
const std::string kNoWindow = "No window exists with the title specified";

TEST_F(A11yScriptsTest, ChooseMenuWalksAQtMenuBar) {
  std::vector<std::string> script = StartApp("Accessible Menus");
  // Positions count from 0 and separators take one too. File holds New 0, Open 1, a separator 2,
  // Recent 3, a separator 4 and Exit 5, so 6 is the first position past its end.
  script.insert(script.end(),
                {
                    "ChooseMenu 0 0",      // 4: File > New
                    "ChooseMenu 0 3 1 1",  // 5: File > Recent > Second > Deeper
                    "ChooseMenu 0 2",      // 6: a separator
                    "ChooseMenu 0 6",      // 7: past the end of File
                    "ChooseMenu 0 3",      // 8: a pop-up, not a command
                    "ChooseMenu 2 0",      // 9: into an empty pop-up
                    "ChooseMenu 3 0",      // 10: past the last pop-up
                    "ChooseMenu 1 1",      // 11: Edit > Paste
                    "MdiTile",             // 12: no MDI client in a Qt program
                    "ChooseMenu 0 1",      // 13: File > Open... opens a dialog
                });
  // One "Yes" for each of the six expected error dialogs; the script goes on after each, so the
  // later commands are tested as well.
  RunResult run = Run(script, std::vector<std::string>(6, "Yes"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Errors(run), (std::vector<std::pair<int, std::string>>{
                             {6, kNoMenu},
                             {7, kNoMenu},
                             {8, kNoMenu},
                             {9, kNoMenu},
                             {10, kNoMenu},
                             {12, "Not an MDI application error"}}));
  // The program writes its log in its own process and may lag behind the script. Five lines are
  // "ready" and the four commands that reached an item.
  EXPECT_TRUE(WaitFor([&] { return AppLog().size() >= 5; }));
  EXPECT_EQ(AppLog(),
            (std::vector<std::string>{"ready", "menu New", "menu Deeper",
                                      "menu Paste", "menu Open"}));
  EXPECT_TRUE(WaitFor([] {
    return WindowList().find("Open Something") != std::string::npos;
  })) << WindowList();
  // The failures above must come from bad positions, not from a program that published no menus at
  // all.
  EXPECT_EQ(run.err.find("exposes"), std::string::npos) << run.err;
}

TEST_F(A11yScriptsTest, FocusOnFindsQtControlsByTheirTextAndKeysFollow) {
  std::vector<std::string> script = StartApp("Accessible Form");
  script.insert(
      script.end(),
      {
          "$A = ActiveChild",    // 4
          "Message $A",          // 5: the first control has the focus
          "FocusOn \"Name:\"",   // 6: a label gives the focus to its field
          "SendKeys \"hello\"",  // 7
          "Wait 1",              // 8: until the keys have arrived
          "FocusOn \"Lisbon\"",  // 9: a text field, by what it holds
          "SendKeys \"ia\"",     // 10
          "Wait 1",              // 11
          "FocusOn \"Name:\"",   // 12: before the focused control
          "FocusOn \"apply\"",   // 13: another case
          "FocusOn \"Appl\"",    // 14: only the beginning
          "FocusOn \"Apply\"",   // 15
          "$A = ActiveChild",    // 16
          "Message $A",          // 17
          "SendKeys \" \"",      // 18: presses the focused button
      });
  RunResult run = Run(script, {"OK", "Yes", "Yes", "Yes", "OK"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"Start", "Apply"}));
  EXPECT_EQ(Errors(run),
            (std::vector<std::pair<int, std::string>>{
                {12, kNoWindow}, {13, kNoWindow}, {14, kNoWindow}}));
  EXPECT_TRUE(WaitFor([&] { return AppLog().size() >= 2; }));
  // The log shows where the keys went: "hello" into the name field and "ia" after "Lisbon". It
  // also shows that moving the focus pressed nothing, as there is no "clicked Start".
  EXPECT_EQ(AppLog(), (std::vector<std::string>{
                          "ready", "applied name=hello city=Lisbonia"}));
}

TEST_F(A11yScriptsTest, MousepadMenusSaveAndOpenADialog) {
  // The full path serves both as the argument and as the text to look for in the window title.
  std::string file = dir_ + "/notes.txt";
  std::ofstream(file) << "hello\n";
  RunResult run = Run(
      {
          "Run \"mousepad " + file + "\"",  // 1
          "Wait Until \"" + file + "\" Opens", "Activate \"" + file + "\"",
          "$A = ActiveChild",  // 4: the text view holds the file
          "Message $A",
          "SendKeys \"typed \"",  // 6
          "Wait 1",               // 7: until the keys have arrived
          "ChooseMenu 0 7",       // 8: File > Save
          "ChooseMenu 0 2",       // 9: an empty pop-up (no templates)
          "ChooseMenu 0 3",       // 10: a separator
          "ChooseMenu 9 0",       // 11: past the last pop-up
          "ChooseMenu 0 4",       // 12: File > Open... opens a dialog
      },
      {"OK", "Yes", "Yes", "Yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"hello\\n"}));
  EXPECT_EQ(Errors(run), (std::vector<std::pair<int, std::string>>{
                             {9, kNoMenu}, {10, kNoMenu}, {11, kNoMenu}}));
  // Mousepad saves in its own process, perhaps after the script has ended. The new words stand
  // first because the caret starts at the top of the file.
  EXPECT_TRUE(WaitFor([&] { return ReadFile(file) == "typed hello\n"; }))
      << ReadFile(file);
  EXPECT_TRUE(WaitFor([] {
    return WindowList().find("Open File") != std::string::npos;
  })) << WindowList();
}

TEST_F(A11yScriptsTest, FocusOnAGtkButton) {
  // FocusOn goes forward only, so once the toggle button has the focus, controls that exist but
  // come earlier are reported as not found.
  RunResult run = Run(
      {
          "Run \"gtk3-widget-factory\"",  // 1
          "Wait Until \"gtk3-widget-factory\" Opens",
          "Activate \"gtk3-widget-factory\"",
          "$A = ActiveChild",  // 4: the first entry, once it has its text
          "Message $A",
          "FocusOn \"togglebutton\"",  // 6
          "$A = ActiveChild", "Message $A",
          "FocusOn \"Page 1\"",       // 9: in the header bar, before it
          "FocusOn \"checkbutton\"",  // 10: the check boxes come before
      },
      {"OK", "OK", "Yes", "Yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> messages = Messages(run);
  // Stops the test here if a box is missing, since the next line indexes the second one. The text
  // of the first is not checked.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], "togglebutton");
  EXPECT_EQ(Errors(run), (std::vector<std::pair<int, std::string>>{
                             {9, kNoWindow}, {10, kNoWindow}}));
}

// Checks a second Qt program, one not written for these tests, with the same steps: read the text,
// then use a menu. No command may fail.
TEST_F(A11yScriptsTest, FeatherpadMenuOpensANewTab) {
  std::string file = dir_ + "/fp.txt";
  std::ofstream(file) << "feather\n";
  RunResult run = Run(
      {
          "Run \"featherpad " + file + "\"",
          "Wait Until \"" + file + "\" Opens", "Activate \"" + file + "\"",
          "$A = ActiveChild", "Message $A",
          "ChooseMenu 0 0",  // File > New
      },
      {"OK"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"feather\\n"}));
  EXPECT_TRUE(Errors(run).empty());
  // The new tab shows up as a changed window title, which may come after the script is done.
  EXPECT_TRUE(WaitFor([] {
    return WindowList().find("Untitled") != std::string::npos;
  })) << WindowList();
}

TEST_F(A11yScriptsTest, AProgramWithoutAccessibilitySaysWhyOnce) {
  RunResult run = Run(
      {
          "Run \"xterm -T 'Plain Terminal'\"",
          "Wait Until \"Plain Terminal\" Opens", "Activate \"Plain Terminal\"",
          "ChooseMenu 0 0",  // 4
          "ChooseMenu 0 0",  // 5: said once
          "FocusOn \"x\"",   // 6
          "MdiCascade",      // 7
      },
      {"Yes", "Yes", "Yes", "Yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Errors(run), (std::vector<std::pair<int, std::string>>{
                             {4, kNoMenu},
                             {5, kNoMenu},
                             {6, kNoWindow},
                             {7, "Not an MDI application error"}}));
  const std::string why = " (the program is not on the accessibility bus)";
  std::vector<std::string> lines;
  for (const std::string& line : Lines(run.err)) {
    // Keeps only the explanations, so other output on stderr does not disturb the exact comparison
    // below.
    if (line.find("exposes") != std::string::npos) lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "brisquel: window \"Plain Terminal\": the program "
                       "exposes no accessible menus" +
                           why,
                       "brisquel: window \"Plain Terminal\": the program "
                       "exposes no accessible controls" +
                           why}));
  std::vector<std::string> records = AccessibilityRecords(run);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].rfind("4: accessibility window ", 0), 0u) << records[0];
  EXPECT_EQ(records[1].rfind("6: accessibility window ", 0), 0u) << records[1];
}

TEST_F(A11yScriptsTest, AHungProgramCostsTimeoutsNotTheScript) {
  std::vector<std::string> script = StartApp("Accessible Hung");
  script.insert(
      script.end(),
      {
          "ChooseMenu 1 2",     // 4: Edit > Hang: the program stops answering
          "ChooseMenu 0 0",     // 5
          "FocusOn \"Apply\"",  // 6
      });
  // The measured time covers the whole run, with starting the program and waiting for its window.
  // Staying below the 15 s sleep proves that no command sat it out.
  auto start = std::chrono::steady_clock::now();
  RunResult run = Run(script, {"Yes", "Yes"});
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 0) << run.err;
  // The program sleeps 15 s; each call gives up after 1.5 s.
  EXPECT_LT(took, std::chrono::seconds(14));
  std::vector<std::pair<int, std::string>> errors = Errors(run);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], (std::pair<int, std::string>{5, kNoMenu}));
  EXPECT_NE(run.err.find("exposes no accessible menus"), std::string::npos)
      << run.err;
}

TEST_F(A11yScriptsTest, TheMenusExampleDrivesMousepad) {
  // If the example cannot be opened the script is empty, and the check for the typed text at the
  // end fails. Run puts back the line ends that getline removes.
  std::ifstream example(BRISQUEL_SOURCE_DIR "/examples/menus.bsq");
  std::vector<std::string> script;
  for (std::string line; std::getline(example, line);) script.push_back(line);
  RunResult run = Run(script, {"OK", "OK"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Errors(run).empty());
  EXPECT_EQ(Messages(run).size(), 0u);  // both boxes have a caption
  // Messages skips boxes with a caption, so the text is looked up in the raw trace. It proves that
  // the keys arrived and were read back from the editor.
  bool typed = false;
  for (const std::string& record : run.trace) {
    if (record.find("text=\"Mousepad holds: Typed by Brisquel\"") !=
        std::string::npos) {
      typed = true;
    }
  }
  EXPECT_TRUE(typed);
}

// What RUN puts into a program's environment is what turns Qt's
// accessibility on: without it the same program publishes nothing.
TEST_F(A11yScriptsTest, QtPublishesOnlyWithTheVariableRunSets) {
  const std::string title = "Accessible Off";
  RunResult run = Run(
      {
          "Run \"env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON " A11Y_TEST_APP " " +
              log_ + " '" + title + "'\"",
          "Wait Until \"" + title + "\" Opens",
          "Activate \"" + title + "\"",
          "ChooseMenu 0 0",
      },
      {"Yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Errors(run),
            (std::vector<std::pair<int, std::string>>{{4, kNoMenu}}));
  EXPECT_NE(run.err.find("window \"Accessible Off\": the program exposes no "
                         "accessible menus"),
            std::string::npos)
      << run.err;
  // The program did start and run; the menu command just never reached it.
  EXPECT_EQ(AppLog(), std::vector<std::string>{"ready"});
}

// Run by the wrapper without a session bus: Brisquel brings up a private
// accessibility bus and points the programs it starts at it. (GTK finds it
// there; Qt looks for the accessibility bus on the session bus only.)
TEST_F(A11yScriptsTest, PrivateBusWhenTheSessionHasNone) {
  // The reverse of the other tests' needs: a session bus in the environment would hide the case,
  // so the test is skipped there.
  if (getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
    GTEST_SKIP() << "run with run-with-a11y-bus.sh --no-session-bus";
  }
  std::string file = dir_ + "/private.txt";
  std::ofstream(file) << "hello\n";
  RunResult run = Run(
      {
          "Run \"mousepad " + file + "\"", "Wait Until \"" + file + "\" Opens",
          "Activate \"" + file + "\"", "SendKeys \"typed \"", "Wait 1",
          "ChooseMenu 0 7",  // File > Save
      },
      {"Yes"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Errors(run).empty());
  // The saved text shows that both the keys and the menu command worked over the private bus.
  EXPECT_TRUE(WaitFor([&] { return ReadFile(file) == "typed hello\n"; }))
      << ReadFile(file);
}

}  // namespace
}  // namespace brisquel
