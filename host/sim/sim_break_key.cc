#include "host/sim/sim_break_key.h"

namespace brisquel {

uint16_t SimBreakKey::State() {
  if (inner_ != nullptr) {
    uint16_t inner = inner_->State();
    if (last_inner_ && *last_inner_ != inner) ++state_;
    last_inner_ = inner;
  }
  if (!timed_break_done_ && break_at_ && clock_.Elapsed() >= *break_at_) {
    timed_break_done_ = true;
    ++state_;
  }
  return state_;
}

}  // namespace brisquel
