#include "host/trace.h"

namespace brisquel {

void Trace::Record(std::string_view family, std::string_view what) {
  if (!recording()) return;
  std::string record = std::to_string(line_);
  record += ": ";
  record += family;
  if (!what.empty()) {
    record += ' ';
    record += what;
  }
  if (out_) {
    *out_ << record << '\n';
    out_->flush();
  }
  if (keep_) records_.push_back(std::move(record));
}

}  // namespace brisquel
