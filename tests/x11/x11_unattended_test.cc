// Unattended runs on the X11 desktop: --strict ends the job at an error
// dialog that nothing answers, --wait-limit ends a wait for a window that
// does not come.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/x11/x11_test_support.h"

namespace brisquel {
namespace {

using testing::Output;

struct Outcome {
  int status = -1;
  std::string err;  // standard error
  std::chrono::milliseconds took{0};
};

// Runs the program on `script_text` with `options` on the display, with no
// terminal to ask; a run that hangs is ended after a minute.
Outcome RunScript(const std::string& name, const std::string& script_text,
                  const std::string& options) {
  std::string home = getenv("HOME");
  std::string script = home + "/" + name + ".bsq";
  std::ofstream(script, std::ios::binary) << script_text;
  Outcome run;
  auto start = std::chrono::steady_clock::now();
  // Output reads standard output: standard error goes there, and the
  // program's standard output nowhere.
  run.err = Output("(exec 2>&1; timeout 60 " BRISQUEL_BINARY " " + options +
                       " " + script + " </dev/null >/dev/null)",
                   &run.status);
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return run;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class X11UnattendedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP()
          << "needs an X display; run under tests/x11/run-under-xvfb.sh";
    }
  }
};

TEST_F(X11UnattendedTest, StrictEndsTheJobAtTheFirstUnansweredErrorDialog) {
  const std::string script =
      "Activate \"No window is titled like this\"\r\nMessage \"not "
      "reached\"\r\n";
  // On a display an unattended run acts on the X11 desktop with its dialogs
  // on the terminal, without being told --desktop=x11.
  Outcome strict = RunScript("strict", script, "--strict");
  EXPECT_EQ(strict.status, 1) << strict.err;
  EXPECT_TRUE(Has(strict.err,
                  "No window exists with the title specified on line 1.  "
                  "Continue with next line?\n"
                  "    1 | Activate \"No window is titled like this\"\n"
                  "brisquel: no answer for this dialog; --strict ends the "
                  "job\n-- [Yes]/No: No\n"))
      << strict.err;
  EXPECT_FALSE(Has(strict.err, "not reached")) << strict.err;

  // Without it the default Yes goes on, as it always has.
  Outcome lenient = RunScript("lenient", script, "--desktop=x11");
  EXPECT_EQ(lenient.status, 0) << lenient.err;
  EXPECT_TRUE(Has(lenient.err, "taking the default \"Yes\"")) << lenient.err;
  EXPECT_TRUE(Has(lenient.err, "not reached")) << lenient.err;
}

TEST_F(X11UnattendedTest, WaitLimitEndsAWaitForAWindowThatNeverOpens) {
  Outcome run = RunScript("never",
                          "Wait Until \"Never opens here\" Opens\r\n"
                          "Message \"not reached\"\r\n",
                          "--desktop=x11 --wait-limit=2");
  EXPECT_EQ(run.status, 124) << run.err;
  EXPECT_TRUE(Has(run.err,
                  "brisquel: line 1: waited 2 seconds for a window \"Never "
                  "opens here\" to open; --wait-limit ends the job\n"
                  "    1 | Wait Until \"Never opens here\" Opens\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "USER_BREAK")) << run.err;
  EXPECT_FALSE(Has(run.err, "not reached")) << run.err;
  // Real time on a real desktop.
  EXPECT_GE(run.took, std::chrono::seconds(2));
}

TEST_F(X11UnattendedTest, WaitLimitLetsAWindowThatComesInTimeEndTheWait) {
  // The window opens a second after the program starts.
  Outcome run = RunScript("late",
                          "Run \"sh -c 'sleep 1; exec xmessage -title LatePeer "
                          "late 2>/dev/null'\"\r\n"
                          "Wait Until \"LatePeer\" Opens\r\n"
                          "Close \"LatePeer\"\r\n"
                          "Wait Until \"LatePeer\" Closes\r\n",
                          "--strict --wait-limit=30");
  EXPECT_EQ(run.status, 0) << run.err;
  // No dialog and no message of ours (helpers such as a bus may talk).
  EXPECT_FALSE(Has(run.err, "==")) << run.err;
  EXPECT_FALSE(Has(run.err, "brisquel:")) << run.err;
  EXPECT_GE(run.took, std::chrono::seconds(1));
}

}  // namespace
}  // namespace brisquel
