// The record of every effect on the outside world, one line each:
//   <line>: <family> <what>
// where <line> is the 1-based script line that caused it (0 outside a job).
//
// A trace either keeps its records in memory, for tests that read them
// back, or writes them to a stream, or drops them: a long run without a
// trace file must not grow with every effect it has.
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
  // Keeps every record in memory (records()).
  Trace() : keep_(true) {}
  // Writes each record to `out` and keeps none; a null `out` drops them.
  explicit Trace(std::unique_ptr<std::ostream> out) : out_(std::move(out)) {}

  void SetLine(int line) { line_ = line; }
  int line() const { return line_; }
  // Whether records go anywhere, for callers whose record is costly to make.
  bool recording() const { return keep_ || out_ != nullptr; }
  void Record(std::string_view family, std::string_view what);
  // Empty unless the trace keeps its records.
  const std::vector<std::string>& records() const { return records_; }

  // Shows every record that some trace keeps or writes to `observer` too,
  // process-wide (nullptr: none). Test programs check each one against the
  // documented record forms.
  using Observer = void (*)(std::string_view record);
  static void SetObserver(Observer observer);

 private:
  int line_ = 0;
  bool keep_ = false;
  std::unique_ptr<std::ostream> out_;
  std::vector<std::string> records_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TRACE_H_
