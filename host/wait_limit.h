// How long a script may wait for a condition (WAIT UNTIL, WAIT CLOSURE) in
// an unattended run. A wait that lasts longer ends the job as a user break
// would. Called on the runner's thread only; a run without a limit has none
// (Host::wait_limit is null).
#ifndef BRISQUEL_HOST_WAIT_LIMIT_H_
#define BRISQUEL_HOST_WAIT_LIMIT_H_

#include <cstdint>
#include <string_view>

namespace brisquel {

// The longest limit the wrapping tick count can measure (2^31 - 1 ms).
inline constexpr uint32_t kMaxWaitLimitSeconds = 2147483;

class WaitLimit {
 public:
  virtual ~WaitLimit() = default;
  // The longest such a wait may last on the host's tick count, in
  // milliseconds; at least 1.
  virtual uint32_t Milliseconds() = 0;
  // A wait gave up: it ran on script line `line` (1-based; its text as
  // written in `line_text`) and waited for `what` ("a window \"X\" to
  // open").
  virtual void Reached(int line, std::string_view line_text,
                       std::string_view what) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_WAIT_LIMIT_H_
