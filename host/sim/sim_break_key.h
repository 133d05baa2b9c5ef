// The Break key on the built-in desktop: the terminal's Ctrl+C (when given)
// and, for tests, a break that comes by itself at a virtual time.
#ifndef BRISQUEL_HOST_SIM_SIM_BREAK_KEY_H_
#define BRISQUEL_HOST_SIM_SIM_BREAK_KEY_H_

#include <cstdint>
#include <optional>

#include "host/break_key.h"
#include "host/sim/sim_clock.h"

namespace brisquel {

class SimBreakKey final : public BreakKey {
 public:
  // `inner` may be null; both it and `clock` must outlive this object.
  SimBreakKey(SimClock& clock, BreakKey* inner)
      : clock_(clock), inner_(inner) {}

  // Changes value whenever the inner key's state changes, and once when the
  // virtual time (SimClock::Elapsed) reaches the break time. Two breaks
  // never cancel each other out.
  uint16_t State() override;

  // The inner key's counter; none while a timed break is still to come,
  // since virtual time moves without a signal.
  const std::atomic<uint32_t>* ChangeCounter() override;

  void SetBreakAt(std::optional<uint64_t> elapsed) { break_at_ = elapsed; }

 private:
  SimClock& clock_;
  BreakKey* inner_;
  std::optional<uint64_t> break_at_;
  std::optional<uint16_t> last_inner_;
  bool timed_break_done_ = false;
  uint16_t state_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_BREAK_KEY_H_
