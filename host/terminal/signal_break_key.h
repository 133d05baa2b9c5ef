// The Break key on a terminal: Ctrl+C (SIGINT). Each press changes the state
// that the runner compares with its snapshot, so a press ends the job at the
// runner's next test point instead of killing the program.
//
// When the program is stuck where nothing looks at the state (waiting in a
// system call), a second press that comes `force_after` or later after a
// first press nobody has seen restores the default action and ends the
// program as Ctrl+C normally does.
//
// SIGTERM and SIGHUP end the job the same way, so that it leaves the desktop
// as a break does (the keyboard given back, no key held). From then on
// nothing more is read from standard input, so the end of the job cannot
// wait for an answer at the terminal; a program still running after
// kTerminationGrace, or a second such signal, ends by the signal's default
// action.
#ifndef BRISQUEL_HOST_TERMINAL_SIGNAL_BREAK_KEY_H_
#define BRISQUEL_HOST_TERMINAL_SIGNAL_BREAK_KEY_H_

#include <signal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/break_key.h"

namespace brisquel {

// Installs its handlers for its lifetime and puts the previous ones back when
// destroyed. Instances may nest (the innermost one handles the signals); they
// share one press count, since a signal handler has nowhere else to keep it.
class SignalBreakKey final : public BreakKey {
 public:
  static constexpr unsigned kTerminationGraceSeconds = 3;

  explicit SignalBreakKey(
      std::chrono::milliseconds force_after = std::chrono::seconds(2));
  ~SignalBreakKey() override;
  SignalBreakKey(const SignalBreakKey&) = delete;
  SignalBreakKey& operator=(const SignalBreakKey&) = delete;

  // The number of presses so far, modulo 2^16. Calling it marks them seen.
  uint16_t State() override;
  // The press count itself, which only the signal handler raises.
  const std::atomic<uint32_t>* ChangeCounter() override;

  // Whether SIGTERM or SIGHUP has come: the program is on its way out.
  static bool TerminationRequested();

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> previous_{};
  std::array<bool, 3> installed_{};
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TERMINAL_SIGNAL_BREAK_KEY_H_
