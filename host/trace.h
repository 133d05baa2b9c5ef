// The record of every effect on the outside world, one line each:
//   <line>: <family> <what>
// where <line> is the 1-based script line that caused it (0 outside a job).
#ifndef BRISQUEL_HOST_TRACE_H_
#define BRISQUEL_HOST_TRACE_H_

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

class Trace {
 public:
  Trace() = default;
  // Writes each record to `out` as well as keeping it.
  explicit Trace(std::unique_ptr<std::ostream> out) : out_(std::move(out)) {}

  void SetLine(int line) { line_ = line; }
  int line() const { return line_; }
  void Record(std::string_view family, std::string_view what);
  const std::vector<std::string>& records() const { return records_; }

 private:
  int line_ = 0;
  std::unique_ptr<std::ostream> out_;
  std::vector<std::string> records_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TRACE_H_
