// The Break key: a state the runner snapshots at job start and compares at
// its test points. Any change means the user broke the job off.
//
// State() is called on the runner's thread only (by the runner, and by the
// services that wait, to cut their waits short); the change counter may be
// raised from a signal handler or another thread. Where there is no Break
// key, State() always answers the same value.
#ifndef BRISQUEL_HOST_BREAK_KEY_H_
#define BRISQUEL_HOST_BREAK_KEY_H_

#include <atomic>
#include <cstdint>

namespace brisquel {

class BreakKey {
 public:
  virtual ~BreakKey() = default;
  virtual uint16_t State() = 0;
  // For callers that test at every line: a counter that the signal handler
  // or event source raises whenever State() may have changed. While it keeps
  // its value, State() returns what it last returned, so it need not be
  // asked. Null (the default) when only State() can tell.
  virtual const std::atomic<uint32_t>* ChangeCounter() { return nullptr; }
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_BREAK_KEY_H_
