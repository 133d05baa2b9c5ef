// The Break key: a state the runner snapshots at job start and compares at
// its test points. Any change means the user broke the job off.
#ifndef BRISQUEL_HOST_BREAK_KEY_H_
#define BRISQUEL_HOST_BREAK_KEY_H_

#include <cstdint>

namespace brisquel {

class BreakKey {
 public:
  virtual ~BreakKey() = default;
  virtual uint16_t State() = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_BREAK_KEY_H_
