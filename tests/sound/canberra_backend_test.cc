// The Linux sound library against a real sound server: the backend built as
// start-up builds it, playing the test tone and theme sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/posix/posix_file_system.h"
#include "host/posix/posix_profiles.h"
#include "host/posix/posix_system_info.h"
#include "host/sound/canberra_sound.h"
#include "host/trace_records.h"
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

// Without kAsync a play returns after the sound has ended, which the timing checks below rely on.
constexpr uint16_t kSync = sound_flags::kNoDefault;
constexpr uint16_t kAsync = sound_flags::kNoDefault | sound_flags::kAsync;
// A loop is played with the asynchronous flag too. The tests expect these three flags together as
// 0x000B in the trace, and kNoDefault alone as 0x0002.
constexpr uint16_t kLoop = kAsync | sound_flags::kLoop;

// Pressed at the given read, as the Break key during a wait.
class BreakAfterReads final : public BreakKey {
 public:
  explicit BreakAfterReads(int reads) : press_at_(reads) {}
  // Counts from one and stays pressed: with press_at_ 2 the first read gives 0, the second and
  // later ones give 1.
  uint16_t State() override { return ++reads_ >= press_at_ ? 1 : 0; }

 private:
  const int press_at_;
  // Atomic, so the count stays exact whichever thread does the reading.
  std::atomic<int> reads_ = 0;
};

// Each test gets its own library, trace and scratch directory, so record indexes start at 0 in
// every test. The sound server is shared, which is why SetUp() waits for silence.
class CanberraBackend : public ::testing::Test {
 protected:
  CanberraBackend() {
    fs::create_directories(scratch_ / "Sounds");
    fs::copy_file(sound_testing::ToneWav(), tone_path_);
    // The script's spelling: a drive, backslashes, capitals.
    tone_name_ = "C:" + tone_path_;
    // Under /tmp/brisquel-ab12Cd the name becomes C:\TMP\BRISQUEL-AB12CD\SOUNDS\TONE.WAV, while
    // the file stays Sounds/Tone.Wav. A play succeeds only if the lookup ignores case.
    std::replace(tone_name_.begin(), tone_name_.end(), '/', '\\');
    std::transform(tone_name_.begin(), tone_name_.end(), tone_name_.begin(),
                   [](unsigned char c) { return std::toupper(c); });
  }
  void SetUp() override {
    // A failed ASSERT in SetUp() keeps the test body from running, so no test goes on without a
    // library or a quiet server.
    ASSERT_TRUE(sound_->HasPlayEntry())
        << kCanberraLibrary << " is missing: run tools/install-deps.sh";
    // SinkInputs() reports all streams of the server, so one left from an earlier sound would be
    // taken for this test's own.
    ASSERT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(3000)))
        << "the sound server is not there or is busy";
  }
  // A missing record comes back as a placeholder text, so the comparison fails with a readable
  // message instead of reading past the end.
  std::string Record(size_t index) const {
    const auto& records = trace_.records();
    return index < records.size() ? records[index] : "(no record)";
  }
  // Expects both spellings in the record: the name as the script gave it and the path it was
  // resolved to.
  std::string TonePlayed(const char* flags) const {
    return "0: sound play " + QuoteForTrace(tone_name_) + " -> " +
           QuoteForTrace(tone_path_) + " flags " + flags;
  }

  testing::ScratchDirectory scratch_;
  std::string tone_path_ = scratch_ / "Sounds/Tone.Wav";
  std::string tone_name_;
  PosixFileSystem files_;
  PosixProfiles profiles_{scratch_ / "config", files_};
  PosixSystemInfo system_{scratch_ / "config", scratch_ / "data"};
  Trace trace_;
  // Declared last, so it is destroyed first, while the file system, profiles and trace it was
  // given still exist. The null pointer means no break key.
  std::unique_ptr<SoundLibrary> sound_ =
      LoadSoundLibrary({files_, profiles_, system_, trace_, nullptr});
};

TEST_F(CanberraBackend, ASynchronousPlayLastsTheWholeSound) {
  Clock::time_point start = Clock::now();
  sound_->PlaySound(tone_name_, kSync);
  Clock::duration took = Clock::now() - start;
  EXPECT_GE(took, kToneLength);
  // The upper bound is wide because the server's null sink may take about 2 s to finish a 0.4 s
  // sound.
  EXPECT_LT(took, milliseconds(10000));
  EXPECT_EQ(Record(0), TonePlayed("0x0002"));
  EXPECT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(2000)));
}

TEST_F(CanberraBackend, ClassicNamesPlayTheThemesSounds) {
  Clock::time_point start = Clock::now();
  sound_->PlaySound("SystemDefault", kSync);
  // The length of a theme's sound is not fixed, so 50 ms serves just to tell a real wait from an
  // immediate return.
  EXPECT_GE(Clock::now() - start, milliseconds(50));
  EXPECT_EQ(Record(0),
            "0: sound play \"SystemDefault\" -> event bell flags "
            "0x0002");
}

TEST_F(CanberraBackend, ALoopReplaysUntilOff) {
  Clock::time_point start = Clock::now();
  sound_->PlaySound(tone_name_, kLoop);
  // Returning in less than one tone length shows that the call did not wait for the sound.
  EXPECT_LT(Clock::now() - start, kToneLength);
  std::vector<std::string> first;
  ASSERT_TRUE(WaitForSinkInputs(
      [&](const auto& inputs) {
        // Overwritten on each poll, so it ends up holding the stream list that satisfied the wait.
        // The next wait needs a list that differs from it.
        first = inputs;
        return !inputs.empty();
      },
      milliseconds(3000)));
  // Each replay is a new stream of the server. (The test server's null
  // sink takes about 2 s to finish any sound.)
  EXPECT_TRUE(WaitForSinkInputs(
      [&](const auto& inputs) { return !inputs.empty() && inputs != first; },
      milliseconds(6000)));
  // An empty name with no flags stops the sound; with kAsync it is traced as a name not found, as
  // the last test shows.
  sound_->PlaySound("", 0);
  EXPECT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(2000)));
  // Silence for a moment could be the gap between two replays, so the test looks again after 800
  // ms.
  std::this_thread::sleep_for(2 * kToneLength);
  // Also fails when the server cannot be asked, since nullopt does not equal an empty list.
  EXPECT_EQ(SinkInputs(), std::vector<std::string>{});
  EXPECT_EQ(Record(0), TonePlayed("0x000B"));
  EXPECT_EQ(Record(1), "0: sound stop");
  // One play and one stop: the replays add no records of their own.
  EXPECT_EQ(trace_.records().size(), 2u);
}

TEST_F(CanberraBackend, AnotherSoundOrTheEndOfTheProgramStopsALoop) {
  sound_->PlaySound(tone_name_, kLoop);
  ASSERT_TRUE(WaitForSinkInputs(SomePlaying, milliseconds(3000)));
  // The synchronous play has ended when this returns, so any stream found 800 ms later would be
  // the old loop still replaying.
  sound_->PlaySound(tone_name_, kSync);
  std::this_thread::sleep_for(2 * kToneLength);
  EXPECT_EQ(SinkInputs(), std::vector<std::string>{});

  sound_->PlaySound(tone_name_, kLoop);
  ASSERT_TRUE(WaitForSinkInputs(SomePlaying, milliseconds(3000)));
  // Destroying the library stands for the end of the program. The pointer is null from here on, so
  // nothing may be played after it.
  sound_.reset();
  EXPECT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(2000)));
}

TEST_F(CanberraBackend, TheBreakKeyCutsASynchronousPlayShort) {
  BreakAfterReads break_key(2);
  // The fixture's library was built without a break key, so a second one replaces it. It writes to
  // the same trace.
  sound_ = LoadSoundLibrary({files_, profiles_, system_, trace_, &break_key});
  Clock::time_point start = Clock::now();
  sound_->PlaySound(tone_name_, kSync);
  EXPECT_LT(Clock::now() - start, kToneLength);
  // Record 0 is the play itself; the stop caused by the key follows it.
  EXPECT_EQ(Record(1), "0: sound stop break");
  EXPECT_TRUE(WaitForSinkInputs(NonePlaying, milliseconds(2000)));
}

TEST_F(CanberraBackend, WhatCannotBeFoundPlaysNothing) {
  sound_->PlaySound("C:\\NO\\SUCH\\SOUND.WAV", kSync);
  // A word the theme has no sound for: the library says so.
  sound_->PlaySound("no-such-sound-at-all", kAsync);
  sound_->PlaySound("", kAsync);
  // The trace doubles backslashes, and the C++ literal doubles them again, so one backslash of the
  // name appears as four here. Comparing the whole list also rules out extra records.
  EXPECT_EQ(trace_.records(),
            (std::vector<std::string>{
                "0: sound not found \"C:\\\\NO\\\\SUCH\\\\SOUND.WAV\"",
                "0: sound not found \"no-such-sound-at-all\"",
                "0: sound not found \"\""}));
  EXPECT_EQ(SinkInputs(), std::vector<std::string>{});
}

}  // namespace
}  // namespace brisquel
