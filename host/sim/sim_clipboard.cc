/*
 * Answers reads and writes from one optional string, testing the busy flag first so that a refused
 * call changes neither text nor trace; only reads cut at a NUL.
 */
#include "host/sim/sim_clipboard.h"

#include "host/trace_records.h"

namespace brisquel {

ClipboardStatus SimClipboard::GetText(std::string* text) {
  if (busy_) return ClipboardStatus::kBusy;
  if (!text_) return ClipboardStatus::kNoText;
  *text = text_->substr(0, text_->find('\0'));
  return ClipboardStatus::kDone;
}

ClipboardStatus SimClipboard::SetText(std::string_view text) {
  if (busy_) return ClipboardStatus::kBusy;
  text_ = std::string(text);
  trace_.Record("clipboard", "set " + QuoteForTrace(text));
  return ClipboardStatus::kDone;
}

}  // namespace brisquel
