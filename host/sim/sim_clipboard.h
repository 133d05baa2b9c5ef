// The built-in desktop's clipboard: text held in memory for the run.
#ifndef BRISQUEL_HOST_SIM_SIM_CLIPBOARD_H_
#define BRISQUEL_HOST_SIM_SIM_CLIPBOARD_H_

#include <optional>
#include <string>
#include <string_view>

#include "host/clipboard.h"
#include "host/trace.h"

namespace brisquel {

class SimClipboard final : public Clipboard {
 public:
  // Keeps a reference to `trace`, which must outlive it.
  explicit SimClipboard(Trace& trace) : trace_(trace) {}

  ClipboardStatus GetText(std::string* text) override;
  // Records "clipboard set "<text>"".
  ClipboardStatus SetText(std::string_view text) override;

  // What the clipboard holds when the run starts (nothing: no text); not
  // recorded.
  void SetInitialText(std::optional<std::string> text) {
    text_ = std::move(text);
  }
  // While set, the clipboard is held open by another program.
  void SetBusy(bool busy) { busy_ = busy; }
  const std::optional<std::string>& text() const { return text_; }

 private:
  Trace& trace_;
  std::optional<std::string> text_;
  bool busy_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_CLIPBOARD_H_
