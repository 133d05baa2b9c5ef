// Playing, waiting, looping and stopping over a sound driver.
#include "host/sound/sound_player.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "host/trace_records.h"

namespace brisquel {
namespace {

constexpr auto kBreakPollInterval = std::chrono::milliseconds(50);
// A loop of a sound that ends at once would otherwise replay as fast as the
// driver lets it.
constexpr auto kShortestLoop = std::chrono::milliseconds(50);

// Four hex digits after "0x" and the terminator take seven bytes, so the buffer of eight holds the
// text for any 16-bit value: flags 11 read "0x000B".
std::string FlagsText(uint16_t flags) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", flags);
  return text;
}

std::string TargetText(const SoundTarget& target) {
  if (target.kind == SoundTarget::Kind::kEvent) return "event " + target.value;
  return QuoteForTrace(target.value);
}

}  // namespace

SoundPlayer::SoundPlayer(uint16_t module, std::unique_ptr<SoundDriver> driver,
                         SoundNames names, Trace& trace, BreakKey* break_key)
    : module_(module),
      driver_(std::move(driver)),
      names_(names),
      trace_(trace),
      break_key_(break_key) {
  if (driver_) {
    driver_->SetFinishedHandler(
        [this](uint32_t id, int error) { Finished(id, error); });
  }
}

// Stop() comes first so that the worker finds no loop left to replay. `quit_` is set under the
// lock, or the worker could test it, miss the notify and sleep on through the join. Members are
// destroyed in reverse order, the mutexes before `driver_`, hence the explicit reset at the end.
SoundPlayer::~SoundPlayer() {
  if (driver_) Stop();
  {
    std::lock_guard state(state_mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  // The driver may still report while it goes; this object must be whole
  // until then.
  driver_.reset();
}

void SoundPlayer::PlaySound(std::string_view name, uint16_t flags) {
  if (!driver_) return;
  Stop();
  if (flags == sound_flags::kSync) {
    trace_.Record("sound", "stop");
    return;
  }
  SoundTarget target;
  uint32_t id = 0;
  int error = StartNamed(name, flags, &target, &id);
  if (error == sound_error::kNotFound) {
    trace_.Record("sound", "not found " + QuoteForTrace(name));
    return;
  }
  if (error != sound_error::kNone) {
    trace_.Record("sound", "failed " + QuoteForTrace(name) + " -> " +
                               TargetText(target) + ": " +
                               driver_->ErrorText(error));
    return;
  }
  trace_.Record("sound", "play " + QuoteForTrace(name) + " -> " +
                             TargetText(target) + " flags " + FlagsText(flags));
  if ((flags & sound_flags::kLoop) != 0) {
    // The thread stays for later loops. A sound that ended before it got going is not missed, as
    // the worker tests the state before it sleeps.
    if (!worker_.joinable()) worker_ = std::thread([this] { ReplayLoops(); });
    changed_.notify_all();
  } else if ((flags & sound_flags::kAsync) == 0 && !WaitForEnd(id)) {
    trace_.Record("sound", "stop break");
  }
}

int SoundPlayer::StartNamed(std::string_view name, uint16_t flags,
                            SoundTarget* target, uint32_t* id) {
  const bool loop = (flags & sound_flags::kLoop) != 0;
  *target = names_.Find(name);
  int error = target->kind == SoundTarget::Kind::kNone
                  ? sound_error::kNotFound
                  : Start(*target, loop, id);
  // Both the lookup and the driver can answer kNotFound, and either leads to the default sound.
  // Other failures are returned as they are. The second Start() overwrites `id`, so a synchronous
  // call waits for the sound that really started.
  if (error != sound_error::kNotFound ||
      (flags & sound_flags::kNoDefault) != 0) {
    return error;
  }
  *target = names_.Find("SystemDefault");
  return target->kind == SoundTarget::Kind::kNone ? sound_error::kNotFound
                                                  : Start(*target, loop, id);
}

void SoundPlayer::Stop() {
  std::lock_guard calls(calls_mutex_);
  uint32_t playing = 0;
  {
    std::lock_guard state(state_mutex_);
    looping_ = false;
    if (!current_ended_) playing = current_id_;
  }
  // `state_mutex_` must be free here: the driver may report the end from inside Cancel(), and
  // Finished() takes that mutex.
  if (playing != 0) driver_->Cancel(playing);
}

int SoundPlayer::Start(const SoundTarget& target, bool loop, uint32_t* id) {
  std::lock_guard calls(calls_mutex_);
  {
    // The id becomes current before Play(), because a finish report may arrive before Play()
    // returns and would be dropped as a stranger's.
    std::lock_guard state(state_mutex_);
    *id = BeginSound();
    looping_ = loop;
    if (loop) loop_target_ = target;
  }
  int error = driver_->Play(*id, target);
  if (error != sound_error::kNone) {
    std::lock_guard state(state_mutex_);
    // No report follows a refused play, so it is marked as ended here; otherwise the next Stop()
    // would cancel a sound that never started.
    if (current_id_ == *id) {
      current_ended_ = true;
      looping_ = false;
    }
  }
  return error;
}

uint32_t SoundPlayer::BeginSound() {
  // 0 means no sound, so the count goes from 0xFFFFFFFF to 1.
  if (++last_id_ == 0) ++last_id_;
  current_id_ = last_id_;
  current_ended_ = false;
  // Clears what the sound before left, such as kCanceled, which ReplayLoops() would take as the
  // end of a loop.
  current_error_ = sound_error::kNone;
  current_started_ = std::chrono::steady_clock::now();
  return current_id_;
}

bool SoundPlayer::WaitForEnd(uint32_t id) {
  // The state at the start of the wait is the baseline: a change from it counts as a press, not a
  // particular value. Without a Break key the wait lasts until the sound ends or is replaced.
  const uint16_t break_state = break_key_ ? break_key_->State() : 0;
  for (;;) {
    {
      std::unique_lock state(state_mutex_);
      if (changed_.wait_for(state, kBreakPollInterval, [&] {
            return current_id_ != id || current_ended_;
          })) {
        return true;
      }
    }
    // Read outside the lock: the Break key may pump the display's events.
    if (break_key_ && break_key_->State() != break_state) {
      Stop();
      return false;
    }
  }
}

void SoundPlayer::Finished(uint32_t id, int error) {
  {
    std::lock_guard state(state_mutex_);
    if (id != current_id_) return;  // an earlier sound, stopped since
    current_ended_ = true;
    current_error_ = error;
  }
  changed_.notify_all();
}

// Body of the worker thread. It replays `loop_target_` as it was found at first, with no new
// lookup, no default sound and no trace record.
void SoundPlayer::ReplayLoops() {
  for (;;) {
    {
      std::unique_lock state(state_mutex_);
      changed_.wait(state,
                    [this] { return quit_ || (looping_ && current_ended_); });
      if (quit_) return;
      // Counted from the start of the sound: one of 10 ms waits 40 ms more, one of two seconds is
      // replayed without a pause.
      changed_.wait_until(state, current_started_ + kShortestLoop,
                          [this] { return quit_ || !looping_; });
    }
    // `calls_mutex_` has to be taken before `state_mutex_`, so the state is let go above and
    // tested again below. Holding it through Play() keeps a Stop() from slipping in between the
    // new id and its start.
    std::lock_guard calls(calls_mutex_);
    uint32_t id = 0;
    SoundTarget target;
    {
      std::lock_guard state(state_mutex_);
      // A stop or another sound may have come in between.
      if (quit_ || !looping_ || !current_ended_) continue;
      // A loop ends when its sound was cut off or could not play.
      if (current_error_ != sound_error::kNone) {
        looping_ = false;
        continue;
      }
      id = BeginSound();
      target = loop_target_;
    }
    if (driver_->Play(id, target) != sound_error::kNone) {
      // As in Start(), a refused replay gets no finish report, so the loop is closed here.
      std::lock_guard state(state_mutex_);
      if (current_id_ == id) {
        current_ended_ = true;
        looping_ = false;
      }
    }
  }
}

}  // namespace brisquel
