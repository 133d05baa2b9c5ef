#include "host/terminal/signal_break_key.h"

#include <time.h>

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
static_assert(std::atomic<uint32_t>::is_always_lock_free);

// Milliseconds on the monotonic clock; wraps, which differences survive.
uint32_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void OnInterrupt(int) {
  int saved_errno = errno;
  uint32_t now = NowMilliseconds();
  uint32_t count = presses.fetch_add(1) + 1;
  uint32_t unseen = count - seen_presses.load();
  if (unseen == 1) {
    first_unseen_ms.store(now);
  } else if (unseen > 1 && now - first_unseen_ms.load() >= force_after_ms) {
    // Blocked while this handler runs, so it takes effect on return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGINT, &fallback, nullptr);
    raise(SIGINT);
  }
  errno = saved_errno;
}

}  // namespace

SignalBreakKey::SignalBreakKey(std::chrono::milliseconds force_after) {
  force_after_ms.store(static_cast<uint32_t>(force_after.count()));
  seen_presses.store(presses.load());
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  installed_ = sigaction(SIGINT, &action, &previous_) == 0;
}

SignalBreakKey::~SignalBreakKey() {
  if (installed_) sigaction(SIGINT, &previous_, nullptr);
}

uint16_t SignalBreakKey::State() {
  uint32_t count = presses.load();
  seen_presses.store(count);
  return static_cast<uint16_t>(count);
}

const std::atomic<uint32_t>* SignalBreakKey::ChangeCounter() {
  return &presses;
}

}  // namespace brisquel
