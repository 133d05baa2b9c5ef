// Reads back the records a keeping trace holds, each once, in order.
#ifndef BRISQUEL_TESTS_SUPPORT_TRACE_READER_H_
#define BRISQUEL_TESTS_SUPPORT_TRACE_READER_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/trace.h"

namespace brisquel::testing {

class TraceReader {
 public:
  explicit TraceReader(const Trace& trace) : trace_(trace) {}

  // The records made since the last call, without their line number
  // ("window show 258 minimized"); with `family`, only that family's.
  std::vector<std::string> Take(std::string_view family = {}) {
    std::vector<std::string> taken;
    const std::vector<std::string>& all = trace_.records();
    for (; next_ < all.size(); ++next_) {
      std::string_view record = all[next_];
      record.remove_prefix(record.find(": ") + 2);
      if (!family.empty() && (!record.starts_with(family) ||
                              record.substr(family.size(), 1) != " ")) {
        continue;
      }
      taken.emplace_back(record);
    }
    return taken;
  }

 private:
  const Trace& trace_;
  size_t next_ = 0;
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_TRACE_READER_H_
