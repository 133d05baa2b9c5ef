// The trace of keys, lights, mouse events and key captures on the real
// desktop: a script run on X11 and the same script run on the built-in
// desktop write the same records, line by line, up to the focus window's
// handle and where the pointer lands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"
#include "tests/x11/x11_test_support.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using testing::Output;
using testing::Peer;
using testing::WaitUntil;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class X11InputTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP()
          << "needs an X display; run under tests/x11/run-under-xvfb.sh";
    }
  }

  // Runs `script` with `options`; the records of the key, keyboard and
  // mouse families, the focus handle and the pointer's place left out.
  std::vector<std::string> Run(const std::string& name,
                               const std::string& script,
                               const std::string& options) {
    const fs::path path = work_ / (name + ".bsq");
    std::ofstream(path, std::ios::binary) << script;
    const fs::path trace = work_ / (name + ".trace");
    Output("env HOME='" + work_.string() + "' XDG_CONFIG_HOME='" +
           work_.string() + "/config' " + BRISQUEL_BINARY + " " + options +
           " --trace='" + trace.string() + "' '" + path.string() +
           "' </dev/null");
    static const std::regex kFocus(R"(: key \d+ )");
    static const std::regex kAt(R"( at -?\d+,-?\d+$)");
    std::vector<std::string> records;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);) {
      std::string_view what(line);
      what.remove_prefix(what.find(": ") + 2);
      if (!what.starts_with("key ") && !what.starts_with("keyboard ") &&
          !what.starts_with("mouse ")) {
        continue;
      }
      line = std::regex_replace(line, kFocus, ": key <focus> ");
      records.push_back(std::regex_replace(line, kAt, " at <pointer>"));
    }
    return records;
  }

  testing::ScratchDirectory scratch_;
  fs::path work_ = scratch_.path();
};

TEST_F(X11InputTraceTest, KeysLightsAndMouseAreRecordedAsOnTheBuiltInDesktop) {
  // The keys go to an xterm that throws them away.
  const std::string title = "brisquel-trace-" + std::to_string(getpid());
  Peer sink({"xterm", "-T", title, "-e", "sh", "-c", "cat >/dev/null"});
  ASSERT_TRUE(WaitUntil([&] {
    return !Output("xdotool search --name '^" + title + "$'").empty();
  }));
  Output("xdotool search --name '^" + title + "$' windowactivate --sync");
  const std::string script =
      "Keyon num\r\n"
      "Toggle num\r\n"
      "Sendkeys \"aB{CAP}c{CAP}/C{HOME}\xC3\xA9{KP5}{ENTER}\"\r\n"
      "Mouse move 400 300\r\n"
      "Mouse left click\r\n"
      "Mouse middle down\r\n"
      "Mouse middle up\r\n";
  // The built-in desktop's pointer starts in the middle of its 640 x 480
  // screen; the real one is put there too, so the moves compare.
  Output("xdotool mousemove 320 240");
  std::vector<std::string> real = Run("real", script, "--desktop=x11");
  std::vector<std::string> dry = Run("dry", script, "--headless");
  EXPECT_EQ(real, dry);
  for (const char* expected : {"1: keyboard input off",
                               "1: keyboard lights caps=off num=on scroll=off",
                               "3: key <focus> down vk=0x41 scan=0x1E \"A\"",
                               "3: keyboard lights caps=on num=off scroll=off",
                               "3: key <focus> unicode U+00E9 \"\xC3\xA9\"",
                               "4: mouse move +40,+30 at <pointer>",
                               "5: mouse left up at <pointer>"}) {
    EXPECT_NE(std::find(real.begin(), real.end(), expected), real.end())
        << expected;
  }
}

TEST_F(X11InputTraceTest, AKeyCaptureIsRecordedWithTheKeyItTook) {
  const fs::path done = work_ / "done";
  std::vector<std::string> records;
  {
    // F5 is pressed until the capture has it and the job has ended.
    Peer presser({"sh", "-c",
                  "while [ ! -e '" + done.string() +
                      "' ]; do xdotool key F5; sleep 0.1; done"});
    records = Run("capture",
                  "Getkey $[0]\r\nWriteTo \"" + done.string() + "\" 0 0\r\n",
                  "--desktop=x11");
    WaitUntil([&] { return presser.Exited(); });
  }
  ASSERT_GE(records.size(), 3u);
  EXPECT_EQ(records.front(), "1: keyboard capture on");
  // The capture may begin between a press and its release: the hook then
  // sees that release first, as a hook set while a key is held does.
  size_t first = 1;
  if (records[first] == "1: keyboard captured up vk=0x74 scan=0x3F \"F5\"") {
    ++first;
  }
  ASSERT_LT(first, records.size());
  EXPECT_EQ(records[first],
            "1: keyboard captured down vk=0x74 scan=0x3F \"F5\"");
  EXPECT_EQ(records.back(), "1: keyboard capture off");
  EXPECT_EQ(ReadFile(done).substr(0, 2), "F5");
}

}  // namespace
}  // namespace brisquel
