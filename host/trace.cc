/*
 * Builds each record once, then hands it to the process-wide observer, the stream and the
 * in-memory list, whichever are set.
 */
#include "host/trace.h"

#include <atomic>

namespace brisquel {

namespace {

std::atomic<Trace::Observer> observer{nullptr};

}  // namespace

void Trace::SetObserver(Observer watcher) {
  observer.store(watcher);
}

void Trace::Record(std::string_view family, std::string_view what) {
  if (!recording()) return;
  std::string record = std::to_string(line_);
  record += ": ";
  record += family;
  if (!what.empty()) {
    record += ' ';
    record += what;
  }
  if (Observer watcher = observer.load()) watcher(record);
  if (out_) {
    *out_ << record << '\n';
    // Flushed per record, so an abrupt end loses none already written.
    out_->flush();
  }
  if (keep_) records_.push_back(std::move(record));
}

}  // namespace brisquel
