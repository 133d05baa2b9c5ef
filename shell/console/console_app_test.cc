/*
 * Calls RunConsole with in-memory streams and checks the status and the printed text of runs that
 * stop before a script is loaded, then the form of the version line and the list of statuses in
 * the help. RunWith sets up the environment and returns both outputs in an Outcome. The display is
 * just a flag here, so no real one is needed.
 */
#include "shell/console/console_app.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace brisquel {
namespace {

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Fields not set here keep their defaults: stdin is no terminal, Ctrl+C is not the Break key and
// there is no maker for X11 services.
Outcome RunWith(std::vector<std::string> args, bool display) {
  std::istringstream in;
  std::ostringstream out, err;
  ConsoleEnvironment environment;
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  environment.display = display;
  int status = RunConsole(args, environment);
  return {status, out.str(), err.str()};
}

// The runs that end before any script is loaded. Whole runs are covered by
// the script tests.
TEST(RunConsoleTest, EndsEarlyWithTheRightStatusAndMessage) {
  struct Case {
    std::vector<std::string> args;
    bool display;
    int status;
    std::string out_begins;
    std::string err_begins;
  };
  const Case cases[] = {
      {{"--help"}, false, 0, "Usage: brisquel [OPTIONS] [SCRIPT", ""},
      {{"--version"}, false, 0, "brisquel 1.25 (", ""},
      {{"--bogus", "x.bsq"},
       false,
       64,
       "",
       "brisquel: unknown option '--bogus'\nTry 'brisquel --help'.\n"},
      {{"--desktop=x11", "--desktop-fixture=d.json", "x.bsq"},
       true,
       64,
       "",
       "brisquel: '--desktop-fixture' describes the built-in desktop"},
      // Without a script: the editor would need a display ...
      {{}, true, 64, "", "brisquel: the script editor is not available yet"},
      // ... and without one there is nothing to do but explain.
      {{}, false, 64, "", "Usage: brisquel [OPTIONS] [SCRIPT"},
      {{"--headless"}, true, 64, "", "Usage: brisquel [OPTIONS] [SCRIPT"},
      {{"--edit", "x.bsq"},
       false,
       64,
       "",
       "brisquel: '--edit' opens the editor, which needs a display\n"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets keep arguments apart in a failure message: <--edit><x.bsq>.
    for (const std::string& arg : c.args) joined += "<" + arg + ">";
    Outcome outcome = RunWith(c.args, c.display);
    EXPECT_EQ(outcome.status, c.status) << joined;
    EXPECT_TRUE(outcome.out.starts_with(c.out_begins))
        << joined << " printed:\n"
        << outcome.out;
    EXPECT_TRUE(outcome.err.starts_with(c.err_begins))
        << joined << " printed on stderr:\n"
        << outcome.err;
    // Any text starts with the empty one, so the prefix check above proves nothing for an empty
    // expectation; here the stream must have stayed silent.
    if (c.out_begins.empty()) {
      EXPECT_EQ(outcome.out, "") << joined;
    }
    if (c.err_begins.empty()) {
      EXPECT_EQ(outcome.err, "") << joined;
    }
  }
}

TEST(RunConsoleTest, VersionNamesTheBuild) {
  Outcome outcome = RunWith({"--version"}, false);
  // "brisquel 1.25 (<compiler> <version>, <build type>[, <git describe>])"
  EXPECT_NE(outcome.out.find(", "), std::string::npos) << outcome.out;
  // Only the frame is checked, because the compiler and build type differ between builds.
  EXPECT_TRUE(outcome.out.ends_with(")\n")) << outcome.out;
}

TEST(RunConsoleTest, HelpListsEveryExitStatus) {
  std::string help = RunWith({"--help"}, false).out;
  // 75 is the editor's: a display run refused beside another copy.
  for (int status : {exit_status::kCompleted, exit_status::kAborted,
                     exit_status::kNotLoaded, exit_status::kUsage, 75,
                     exit_status::kWaitLimit, exit_status::kUserBreak}) {
    // The line break, indent and closing space tie the number to the start of a row, so 1 is not
    // found inside 124 or 130.
    std::string row = "\n  " + std::to_string(status) + " ";
    EXPECT_NE(help.find(row), std::string::npos) << status << " in\n" << help;
  }
}

}  // namespace
}  // namespace brisquel
