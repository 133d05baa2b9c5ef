#include "host/terminal/signal_break_key.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace brisquel {

namespace {

// A signal handler can only reach static storage; lock-free atomics are the
// only kind it may touch safely.
std::atomic<uint32_t> presses{0};
std::atomic<uint32_t> seen_presses{0};
std::atomic<uint32_t> first_unseen_ms{0};
std::atomic<uint32_t> force_after_ms{2000};
std::atomic<int> termination_signal{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

// Milliseconds on the monotonic clock; wraps, which differences survive.
uint32_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Blocked while a handler for it runs, so it takes effect on return.
void EndBySignal(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

uint32_t CountPress() {
  return presses.fetch_add(1) + 1;
}

void OnInterrupt(int) {
  int saved_errno = errno;
  uint32_t now = NowMilliseconds();
  uint32_t unseen = CountPress() - seen_presses.load();
  if (unseen == 1) {
    first_unseen_ms.store(now);
  } else if (unseen > 1 && now - first_unseen_ms.load() >= force_after_ms) {
    EndBySignal(SIGINT);
  }
  errno = saved_errno;
}

void OnGraceOver(int) {
  int signal_number = termination_signal.load();
  EndBySignal(signal_number != 0 ? signal_number : SIGTERM);
}

// A read of the terminal that this signal interrupts is restarted on the
// same descriptor, which then reads the end of /dev/null.
void StopReadingStandardInput() {
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0) return;
  if (null != STDIN_FILENO) {
    dup2(null, STDIN_FILENO);
    close(null);
  }
}

void OnTerminate(int signal_number) {
  int saved_errno = errno;
  int expected = 0;
  if (!termination_signal.compare_exchange_strong(expected, signal_number)) {
    EndBySignal(signal_number);  // the second one
  }
  CountPress();
  StopReadingStandardInput();
  struct sigaction grace {};
  grace.sa_handler = OnGraceOver;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, nullptr);
  alarm(SignalBreakKey::kTerminationGraceSeconds);
  errno = saved_errno;
}

}  // namespace

SignalBreakKey::SignalBreakKey(std::chrono::milliseconds force_after) {
  force_after_ms.store(static_cast<uint32_t>(force_after.count()));
  seen_presses.store(presses.load());
  for (size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = kSignals[i] == SIGINT ? OnInterrupt : OnTerminate;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
  }
}

SignalBreakKey::~SignalBreakKey() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

uint16_t SignalBreakKey::State() {
  uint32_t count = presses.load();
  seen_presses.store(count);
  return static_cast<uint16_t>(count);
}

const std::atomic<uint32_t>* SignalBreakKey::ChangeCounter() {
  return &presses;
}

bool SignalBreakKey::TerminationRequested() {
  return termination_signal.load() != 0;
}

}  // namespace brisquel
