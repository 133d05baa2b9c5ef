// The Break key on a terminal: Ctrl+C (SIGINT). Each press changes the state
// that the runner compares with its snapshot, so a press ends the job at the
// runner's next test point instead of killing the program.
//
// When the program is stuck where nothing looks at the state (waiting in a
// system call), a second press that comes `force_after` or later after a
// first press nobody has seen restores the default action and ends the
// program as Ctrl+C normally does.
#ifndef BRISQUEL_HOST_TERMINAL_SIGNAL_BREAK_KEY_H_
#define BRISQUEL_HOST_TERMINAL_SIGNAL_BREAK_KEY_H_

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/break_key.h"

namespace brisquel {

// Installs its handler for its lifetime and puts the previous one back when
// destroyed. Instances may nest (the innermost one handles the signal); they
// share one press count, since a signal handler has nowhere else to keep it.
class SignalBreakKey final : public BreakKey {
 public:
  explicit SignalBreakKey(
      std::chrono::milliseconds force_after = std::chrono::seconds(2));
  ~SignalBreakKey() override;
  SignalBreakKey(const SignalBreakKey&) = delete;
  SignalBreakKey& operator=(const SignalBreakKey&) = delete;

  // The number of presses so far, modulo 2^16. Calling it marks them seen.
  uint16_t State() override;
  // The press count itself, which only the signal handler raises.
  const std::atomic<uint32_t>* ChangeCounter() override;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TERMINAL_SIGNAL_BREAK_KEY_H_
