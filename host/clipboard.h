// The clipboard's text. Each call opens the clipboard, does its work and
// closes it again, so the clipboard is never left held by a script.
// Called on the runner's thread only. A desktop without a clipboard answers
// kNoText to GetText and kBusy to SetText.
#ifndef BRISQUEL_HOST_CLIPBOARD_H_
#define BRISQUEL_HOST_CLIPBOARD_H_

#include <string>
#include <string_view>

namespace brisquel {

enum class ClipboardStatus {
  kDone,
  kBusy,    // another program holds the clipboard open
  kNoText,  // the clipboard holds nothing that can be had as text
};

// Texts are UTF-8 with lines separated by CR LF, as the script commands see
// them; a backend whose platform separates lines by LF alone converts both
// ways.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The text on the clipboard, up to its first NUL; `text` is changed only
  // on kDone.
  virtual ClipboardStatus GetText(std::string* text) = 0;
  // Replaces the clipboard's text; what it holds in other formats stays.
  // kDone or kBusy.
  virtual ClipboardStatus SetText(std::string_view text) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_CLIPBOARD_H_
