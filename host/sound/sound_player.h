// The sound service over a driver: finds the name, plays once, waits or
// loops, stops, and writes each call to the trace (family "sound").
#ifndef BRISQUEL_HOST_SOUND_SOUND_PLAYER_H_
#define BRISQUEL_HOST_SOUND_SOUND_PLAYER_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "host/break_key.h"
#include "host/sound/sound_driver.h"
#include "host/sound/sound_names.h"
#include "host/sound_library.h"
#include "host/trace.h"

namespace brisquel {

// PlaySound is called from the program's one thread; loops are replayed by
// a worker of this object, never from inside the driver's finish report.
// At most one sound plays: starting one stops the one before.
class SoundPlayer final : public SoundLibrary {
 public:
  // A null `driver` is a library without its sound entry. `break_key` may
  // be null; when given, pressing it ends a synchronous wait. The
  // references must outlive the object.
  SoundPlayer(uint16_t module, std::unique_ptr<SoundDriver> driver,
              SoundNames names, Trace& trace, BreakKey* break_key);
  ~SoundPlayer() override;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  uint16_t ModuleHandle() const override { return module_; }
  bool HasPlayEntry() const override { return driver_ != nullptr; }
  // LOOP plays asynchronously whether or not ASYNC is given. Without
  // NODEFAULT a name that is not found plays SystemDefault instead.
  void PlaySound(std::string_view name, uint16_t flags) override;

 private:
  // Ends a loop and cancels what plays.
  void Stop();
  // Finds `name` (or, without NODEFAULT, the default sound when it is not
  // found) and starts it; the driver's result, kNotFound when none was.
  int StartNamed(std::string_view name, uint16_t flags, SoundTarget* target,
                 uint32_t* id);
  // Starts `target` as the sound that plays; the driver's result.
  int Start(const SoundTarget& target, bool loop, uint32_t* id);
  // Makes a new id the current sound. REQUIRES: `state_mutex_` held.
  uint32_t BeginSound();
  // False when the Break key ended the wait.
  bool WaitForEnd(uint32_t id);
  void Finished(uint32_t id, int error);
  void ReplayLoops();

  const uint16_t module_;
  std::unique_ptr<SoundDriver> driver_;
  SoundNames names_;
  Trace& trace_;
  BreakKey* break_key_;

  // Taken around every driver call, so that a stop or a replay and its
  // calls are one step. Taken before `state_mutex_`, never inside it.
  std::mutex calls_mutex_;
  // Guards the members below; the finish report takes only this one.
  std::mutex state_mutex_;
  std::condition_variable changed_;
  uint32_t last_id_ = 0;
  uint32_t current_id_ = 0;  // the sound started last, 0 for none
  bool current_ended_ = true;
  int current_error_ = 0;
  std::chrono::steady_clock::time_point current_started_;
  bool looping_ = false;  // the current sound is replayed when it ends
  SoundTarget loop_target_;
  bool quit_ = false;
  std::thread worker_;  // started by the first loop
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SOUND_SOUND_PLAYER_H_
