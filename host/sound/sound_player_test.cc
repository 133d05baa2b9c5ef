/*
 * Tests the player against a driver that makes no sound but logs each play and cancel as text. The
 * test itself reports when a sound ends, so it decides when a wait returns or a loop goes round.
 * Most tests then compare two lists: the driver's calls, whose numbers show which ids were used,
 * and the trace records, which show what the script's calls came to. Loops run on the player's own
 * thread, so those tests wait for a number of calls before they go on.
 */
#include "host/sound/sound_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using std::chrono::milliseconds;
using Calls = std::vector<std::string>;

// What the recording driver saw, shared with the test: it lives on after
// the player has destroyed the driver.
struct DriverLog {
  // Guards `calls` and `results`, which the player's worker reaches as well as the test.
  // `finished` is set while the player is constructed, before there is a second thread.
  std::mutex mutex;
  std::condition_variable changed;
  Calls calls;  // "play 1 event bell", "cancel 1"
  SoundDriver::FinishedHandler finished;
  std::map<std::string, int> results;  // by target value; default kNone

  // Waits until `count` calls have been made.
  bool WaitForCalls(size_t count, milliseconds limit = milliseconds(5000)) {
    // False when the limit passes first. Tests use that with a short limit to show that no further
    // call comes.
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return calls.size() >= count; });
  }
  Calls Taken() {
    // Returns a copy, since the worker may still be adding calls.
    std::lock_guard lock(mutex);
    return calls;
  }
  void SetResult(const std::string& target, int error) {
    std::lock_guard lock(mutex);
    results[target] = error;
  }
  int Result(const std::string& target) {
    std::lock_guard lock(mutex);
    auto it = results.find(target);
    return it == results.end() ? sound_error::kNone : it->second;
  }
  // Reports the end of a play as the library's thread would.
  void Finish(uint32_t id, int error) { finished(id, error); }
};

// Plays nothing; records each call. A cancel reports the sound as cut off
// at once, from inside the call, as the real library may.
class RecordingDriver final : public SoundDriver {
 public:
  explicit RecordingDriver(std::shared_ptr<DriverLog> log)
      : log_(std::move(log)) {}
  void SetFinishedHandler(FinishedHandler handler) override {
    log_->finished = std::move(handler);
  }
  // The call is logged before its result is looked up, so a refused play appears in the list too
  // and has used up an id.
  int Play(uint32_t id, const SoundTarget& target) override {
    Add("play " + std::to_string(id) + " " +
        (target.kind == SoundTarget::Kind::kFile ? "file " : "event ") +
        target.value);
    return log_->Result(target.value);
  }
  void Cancel(uint32_t id) override {
    Add("cancel " + std::to_string(id));
    // Runs the player's Finished() on the thread that is inside Stop(). A player that held its
    // state mutex across Cancel() would hang here.
    log_->finished(id, sound_error::kCanceled);
  }
  std::string ErrorText(int error) override {
    return "error " + std::to_string(error);
  }

 private:
  void Add(std::string call) {
    {
      // Released before the notify and before any report, as the player may come back into the
      // driver's log from there.
      std::lock_guard lock(log_->mutex);
      log_->calls.push_back(std::move(call));
    }
    log_->changed.notify_all();
  }
  std::shared_ptr<DriverLog> log_;
};

// Changes its state at the given read, as a Break pressed during a wait.
class CountingBreakKey final : public BreakKey {
 public:
  // `press_at` counts each read, including the one the player makes before it starts to wait.
  explicit CountingBreakKey(int press_at) : press_at_(press_at) {}
  uint16_t State() override { return ++reads_ >= press_at_ ? 1 : 0; }

 private:
  const int press_at_;
  std::atomic<int> reads_ = 0;
};

// Each test keeps its player in a local variable, so it is gone before the files, profiles and
// trace it refers to.
class SoundPlayerTest : public ::testing::Test {
 protected:
  SoundPlayerTest() { files_.files["C:\\DING.WAV"] = "RIFF"; }

  std::unique_ptr<SoundPlayer> MakePlayer(BreakKey* break_key = nullptr) {
    return std::make_unique<SoundPlayer>(
        0x1000, std::make_unique<RecordingDriver>(log_),
        SoundNames(files_, profiles_, system_), trace_, break_key);
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    for (const std::string& record : trace_.records()) {
      // Cuts off what stands before the family name. The search takes the first ": ", so a later
      // one, as in "event bell: error -6", stays in the text.
      records.push_back(record.substr(record.find(": ") + 2));
    }
    return records;
  }

  testing::MemoryFileSystem files_;
  testing::MemoryProfiles profiles_;
  testing::FakeSystemInfo system_;
  Trace trace_;
  std::shared_ptr<DriverLog> log_ = std::make_shared<DriverLog>();
};

TEST_F(SoundPlayerTest, ASynchronousPlayReturnsWhenTheSoundHasEnded) {
  auto player = MakePlayer();
  std::atomic<bool> returned = false;
  // The call blocks until the end is reported, so it needs a thread of its own while the test
  // plays the library's part.
  std::thread script([&] {
    player->PlaySound("C:\\DING.WAV", sound_flags::kNoDefault);
    returned = true;
  });
  ASSERT_TRUE(log_->WaitForCalls(1));
  // Twice the player's poll interval, so the wait has timed out at least once and must have gone
  // on.
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(returned);
  // The end of a sound stopped before does not end the wait.
  log_->Finish(7, sound_error::kNone);
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_FALSE(returned);
  // Id 1 is the current sound, so this report, unlike the one for 7, lets the call return.
  log_->Finish(1, sound_error::kNone);
  script.join();
  EXPECT_EQ(log_->Taken(), Calls{"play 1 file C:\\DING.WAV"});
  EXPECT_EQ(Records(),
            (std::vector<std::string>{"sound play \"C:\\\\DING.WAV\" -> "
                                      "\"C:\\\\DING.WAV\" flags 0x0002"}));
}

TEST_F(SoundPlayerTest, TheBreakKeyEndsASynchronousWait) {
  // The first read is the baseline, the second and third find no change, and the fourth reads 1:
  // the wait ends after three poll intervals, about 150 ms.
  CountingBreakKey break_key(4);
  auto player = MakePlayer(&break_key);
  player->PlaySound("SystemHand", sound_flags::kNoDefault);
  // The cancel comes from the wait itself; no finish was reported by the test.
  EXPECT_EQ(log_->Taken(), (Calls{"play 1 event dialog-error", "cancel 1"}));
  EXPECT_EQ(Records(), (std::vector<std::string>{
                           "sound play \"SystemHand\" -> event dialog-error "
                           "flags 0x0002",
                           "sound stop break"}));
}

TEST_F(SoundPlayerTest, ANewSoundOrOffStopsTheOneThatPlays) {
  auto player = MakePlayer();
  const uint16_t async = sound_flags::kNoDefault | sound_flags::kAsync;
  player->PlaySound("bell", async);
  player->PlaySound("complete", async);
  // Cancels 2 and starts nothing. A stop uses no id, so the next sound is 3.
  player->PlaySound("", 0);
  // Nothing plays any more: nothing to cancel.
  player->PlaySound("bell", async);
  // With its end reported, sound 3 is no longer playing, which is why the list below has no
  // "cancel 3".
  log_->Finish(3, sound_error::kNone);
  player->PlaySound("", 0);
  EXPECT_EQ(log_->Taken(),
            (Calls{"play 1 event bell", "cancel 1", "play 2 event complete",
                   "cancel 2", "play 3 event bell"}));
  EXPECT_EQ(Records(),
            (std::vector<std::string>{
                "sound play \"bell\" -> event bell flags 0x0003",
                "sound play \"complete\" -> event complete flags 0x0003",
                "sound stop", "sound play \"bell\" -> event bell flags 0x0003",
                "sound stop"}));
}

// Ids 1 to 3 are one loop going round, 4 is the second loop, 5 a single play and 6 the loop that
// the player's destructor cancels.
TEST_F(SoundPlayerTest, ALoopReplaysUntilStoppedOrReplaced) {
  const uint16_t loop =
      sound_flags::kNoDefault | sound_flags::kAsync | sound_flags::kLoop;
  {
    auto player = MakePlayer();
    player->PlaySound("bell", loop);
    ASSERT_TRUE(log_->WaitForCalls(1));
    // The player makes an id current before it calls the driver, so a play seen in the log can be
    // reported as ended at once.
    log_->Finish(1, sound_error::kNone);
    ASSERT_TRUE(log_->WaitForCalls(2));
    log_->Finish(2, sound_error::kNone);
    ASSERT_TRUE(log_->WaitForCalls(3));
    player->PlaySound("", 0);
    // Another loop, ended by another sound; then the player goes while a
    // third loop plays.
    player->PlaySound("complete", loop);
    player->PlaySound("C:\\DING.WAV", sound_flags::kAsync);
    log_->Finish(5, sound_error::kNone);
    player->PlaySound("bell", loop);
  }
  // Six plays and three cancels make nine calls. A tenth would be a replay after the player has
  // gone.
  EXPECT_FALSE(log_->WaitForCalls(10, milliseconds(200)));
  EXPECT_EQ(
      log_->Taken(),
      (Calls{"play 1 event bell", "play 2 event bell", "play 3 event bell",
             "cancel 3", "play 4 event complete", "cancel 4",
             "play 5 file C:\\DING.WAV", "play 6 event bell", "cancel 6"}));
  // Replays leave no record, so three plays of "bell" give one line, and the destructor's stop
  // gives none. The flags 0x000B are 0x0002, 0x0001 and 0x0008 together.
  EXPECT_EQ(Records(),
            (std::vector<std::string>{
                "sound play \"bell\" -> event bell flags 0x000B", "sound stop",
                "sound play \"complete\" -> event complete flags 0x000B",
                "sound play \"C:\\\\DING.WAV\" -> \"C:\\\\DING.WAV\" flags "
                "0x0001",
                "sound play \"bell\" -> event bell flags 0x000B"}));
}

TEST_F(SoundPlayerTest, ALoopEndsWhenItsSoundIsCutOffOrFails) {
  auto player = MakePlayer();
  player->PlaySound("bell", sound_flags::kAsync | sound_flags::kLoop);
  ASSERT_TRUE(log_->WaitForCalls(1));
  // An end with an error clears the loop, so no second play follows within the 200 ms, four times
  // the shortest loop.
  log_->Finish(1, -6);  // the sound server went away
  EXPECT_FALSE(log_->WaitForCalls(2, milliseconds(200)));
  // A replay the driver refuses ends it too.
  player->PlaySound("complete", sound_flags::kAsync | sound_flags::kLoop);
  // Set after the first play has started, so that one succeeds and the replay, id 3, is what gets
  // refused.
  log_->SetResult("complete", -6);
  log_->Finish(2, sound_error::kNone);
  ASSERT_TRUE(log_->WaitForCalls(3));
  EXPECT_FALSE(log_->WaitForCalls(4, milliseconds(200)));
  EXPECT_EQ(log_->Taken(), (Calls{"play 1 event bell", "play 2 event complete",
                                  "play 3 event complete"}));
}

// These calls are mostly synchronous and no end is ever reported, so the test would hang if a
// failed start were waited for.
TEST_F(SoundPlayerTest, WhatCannotBeFoundOrPlayedIsOnlyRecorded) {
  log_->SetResult("dialog-question", sound_error::kNotFound);
  log_->SetResult("bell", -6);
  auto player = MakePlayer();
  player->PlaySound("C:\\GONE.WAV", sound_flags::kNoDefault);
  player->PlaySound("", sound_flags::kNoDefault | sound_flags::kAsync);
  player->PlaySound("SystemQuestion", sound_flags::kNoDefault);
  player->PlaySound("bell", sound_flags::kNoDefault);
  // The first two names reach no driver call and use no id. There is no "cancel 1" either, as a
  // refused play counts as ended.
  EXPECT_EQ(log_->Taken(),
            (Calls{"play 1 event dialog-question", "play 2 event bell"}));
  // A theme sound the driver does not know reads the same as a name that was not found; another
  // error gives the target and the driver's text.
  EXPECT_EQ(Records(),
            (std::vector<std::string>{
                "sound not found \"C:\\\\GONE.WAV\"", "sound not found \"\"",
                "sound not found \"SystemQuestion\"",
                "sound failed \"bell\" -> event bell: error -6"}));
}

// The default comes in by both ways: the first name is not found at all, the second is found but
// refused by the driver with kNotFound.
TEST_F(SoundPlayerTest, WithoutNoDefaultAnUnknownNamePlaysTheDefaultSound) {
  log_->SetResult("dialog-question", sound_error::kNotFound);
  auto player = MakePlayer();
  player->PlaySound("C:\\GONE.WAV", sound_flags::kAsync);
  player->PlaySound("SystemQuestion", sound_flags::kAsync);
  // Play 2 is the refused one, and play 3 the default sound tried after it in the same call.
  EXPECT_EQ(log_->Taken(),
            (Calls{"play 1 event bell", "cancel 1",
                   "play 2 event dialog-question", "play 3 event bell"}));
  // Each record pairs the name asked for with the sound that started; the refused try in between
  // is not recorded.
  EXPECT_EQ(Records(),
            (std::vector<std::string>{
                "sound play \"C:\\\\GONE.WAV\" -> event bell flags 0x0001",
                "sound play \"SystemQuestion\" -> event bell flags 0x0001"}));
}

}  // namespace
}  // namespace brisquel
