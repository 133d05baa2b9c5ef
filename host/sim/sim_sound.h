// The sound library of the built-in desktop: whether start-up finds it and
// its entry, and the sounds it knows with their lengths, from the fixture's
// "sound" object. Playing takes virtual time and is written to the trace.
#ifndef BRISQUEL_HOST_SIM_SIM_SOUND_H_
#define BRISQUEL_HOST_SIM_SIM_SOUND_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/sim/sim_clock.h"
#include "host/sim/sim_fixture.h"
#include "host/sound_library.h"
#include "host/trace.h"

namespace brisquel {

// The module handle of the built-in library when the fixture has it.
inline constexpr uint16_t kSimSoundModule = 0x0C00;

// Single-threaded, like the rest of the built-in desktop.
class SimSound final : public SoundLibrary {
 public:
  // `clock` and `trace` must outlive it.
  SimSound(SimClock& clock, Trace& trace) : clock_(clock), trace_(trace) {}

  void Load(const SimSoundFixture& fixture) { fixture_ = fixture; }

  uint16_t ModuleHandle() const override {
    return fixture_.library ? kSimSoundModule : kLibraryNotFound;
  }
  bool HasPlayEntry() const override {
    return fixture_.library && fixture_.entry;
  }
  // A synchronous play lets the sound's length pass on the clock; ASYNC
  // plays until its length has passed, LOOP until stopped. Starting a sound
  // stops the one before. Without NODEFAULT a name the fixture does not
  // know plays its SystemDefault, if it has one.
  void PlaySound(std::string_view name, uint16_t flags) override;

  // The sound that plays at the clock's time, if any.
  std::optional<std::string> Playing() const;
  bool Looping() const { return playing_ && !playing_->ends_at; }

 private:
  const SimSoundEntry* Find(std::string_view name) const;

  struct Play {
    std::string name;
    std::optional<uint64_t> ends_at;  // on SimClock::Elapsed; unset: a loop
  };

  SimClock& clock_;
  Trace& trace_;
  SimSoundFixture fixture_;
  std::optional<Play> playing_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_SOUND_H_
