/*
 * Merges an inner key's changes and one timed break into a single counter, brought up to date only
 * when State() is called.
 */
#include "host/sim/sim_break_key.h"

namespace brisquel {

uint16_t SimBreakKey::State() {
  if (inner_ != nullptr) {
    uint16_t inner = inner_->State();
    // The first inner reading only sets the baseline and does not count as a change.
    if (last_inner_ && *last_inner_ != inner) ++state_;
    last_inner_ = inner;
  }
  if (!timed_break_done_ && break_at_ && clock_.Elapsed() >= *break_at_) {
    timed_break_done_ = true;
    ++state_;
  }
  return state_;
}

const std::atomic<uint32_t>* SimBreakKey::ChangeCounter() {
  // The clock raises no counter, so none is offered until State() has registered the timed break.
  if (break_at_ && !timed_break_done_) return nullptr;
  if (inner_ != nullptr) return inner_->ChangeCounter();
  // Without an inner key nothing ever changes the state.
  static const std::atomic<uint32_t> kNeverRaised{0};
  return &kNeverRaised;
}

}  // namespace brisquel
