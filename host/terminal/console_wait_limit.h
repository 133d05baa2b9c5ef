// The wait limit of a console run (--wait-limit=SECONDS): a wait that gives
// up says on standard error which line it was on and what it waited for.
#ifndef BRISQUEL_HOST_TERMINAL_CONSOLE_WAIT_LIMIT_H_
#define BRISQUEL_HOST_TERMINAL_CONSOLE_WAIT_LIMIT_H_

#include <cstdint>
#include <iosfwd>

#include "host/wait_limit.h"

namespace brisquel {

class ConsoleWaitLimit final : public WaitLimit {
 public:
  // REQUIRES: 1 <= seconds <= kMaxWaitLimitSeconds; `err` not null (not
  // owned).
  ConsoleWaitLimit(uint32_t seconds, std::ostream* err)
      : seconds_(seconds), err_(err) {}

  uint32_t Milliseconds() override { return seconds_ * 1000; }
  void Reached(int line, std::string_view line_text,
               std::string_view what) override;

  // True once a wait has given up.
  bool reached() const { return reached_; }

 private:
  uint32_t seconds_;
  std::ostream* err_;
  bool reached_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TERMINAL_CONSOLE_WAIT_LIMIT_H_
