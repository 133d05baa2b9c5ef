// A script that loops for a long time without --trace must run in flat
// memory, whatever it does: every command family that leaves records in a
// trace file loops here while the program's resident set is sampled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using std::chrono::milliseconds;

// Long enough that a family that kept a record of a few dozen bytes per
// pass would grow by many megabytes; a trace kept in memory grew by several
// MB/s.
constexpr milliseconds kWarmUp{1000};
constexpr milliseconds kLoop{4000};
constexpr milliseconds kSampleEvery{250};
constexpr long kAllowedGrowthKb = 2048;

constexpr char kFixture[] = R"({
  "programs": [{"name": "notepad", "window": {"title": "Notepad"}}],
  "windows": [{"title": "Target", "children": [{"id": 5, "focus": true}]}],
  "sound": {"sounds": {"ding": 1}}
})";

// One pass through every family that records: dialog, window, key,
// keyboard, program, sound, time, clipboard, mouse, session; then the
// script calls itself, which loads it again and retitles the main window.
constexpr char kLoopScript[] =
    "Message \"Hello\"\n"
    "CreateWindow @A 10 10 50 50\n"
    "WriteText @A \"x\" 1 1\n"
    "PaintWindow @A RED\n"
    "Move \"Target\" 5 5 100 100\n"
    "Activate \"Target\"\n"
    "DestroyWindow @A\n"
    "SendKeys \"ab\"\n"
    "Toggle Scroll\n"
    "Run \"notepad\"\n"
    "Close \"Notepad\"\n"
    "Beep 1\n"
    "PlaySound \"ding\"\n"
    "Wait 1\n"
    "SetClipboard 0 3\n"
    "Mouse Move 100 100\n"
    "Shutdown\n"
    "Call \"job.bsq\"\n";

// One process runs every family in turn, so that the test costs one core;
// a family that kept even a few bytes a pass would still show.
TEST(LongRunMemoryTest, EveryRecordingFamilyLoopsInFlatMemory) {
  testing::ScratchDirectory scratch;
  testing::ScopedEnvironment config("XDG_CONFIG_HOME",
                                    (scratch / "config").c_str());
  testing::ScopedEnvironment temp("TMPDIR", scratch.path().c_str());
  // Under AddressSanitizer freed memory waits in a quarantine of a few
  // hundred MB, which would look like growth.
  const char* asan = getenv("ASAN_OPTIONS");
  const std::string no_quarantine =
      std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=0";
  testing::ScopedEnvironment sanitizer("ASAN_OPTIONS", no_quarantine.c_str());
  testing::WriteFile(scratch / "job.bsq", kLoopScript);
  testing::WriteFile(scratch / "fixture.json", kFixture);
  testing::ChildProcess child({BRISQUEL_BINARY, "--headless",
                               "--desktop-fixture=fixture.json", "job.bsq"},
                              scratch.path().string());
  ASSERT_TRUE(child.started());

  std::this_thread::sleep_for(kWarmUp);
  std::optional<long> first = child.ResidentKilobytes();
  ASSERT_TRUE(first.has_value()) << "the loop ended";
  long lowest = *first;
  long highest = *first;
  auto end = std::chrono::steady_clock::now() + kLoop;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kSampleEvery);
    std::optional<long> kb = child.ResidentKilobytes();
    ASSERT_TRUE(kb.has_value()) << "the loop ended";
    lowest = std::min(lowest, *kb);
    highest = std::max(highest, *kb);
  }
  EXPECT_LE(highest - lowest, kAllowedGrowthKb)
      << lowest << " KiB grew to " << highest << " KiB";
}

}  // namespace
}  // namespace brisquel
