// The clipboard on X11: the CLIPBOARD selection, as UTF-8 text (or the
// legacy Latin-1 STRING when an owner offers nothing else).
//
// Setting the text makes a small unmapped window of ours the selection's
// owner; other programs' requests are answered whenever the connection's
// events are read (the runner's poll and the waits do that). X has no
// clipboard that outlives its owner, so when the program ends,
// KeepAfterExit() hands the text to a clipboard manager, or else to a
// background process that serves it until another program takes the
// clipboard (see x11_clipboard_keeper.h).
//
// Single-threaded: every call comes from the runner's thread. The
// connection must outlive the clipboard.
#ifndef BRISQUEL_HOST_X11_X11_CLIPBOARD_H_
#define BRISQUEL_HOST_X11_X11_CLIPBOARD_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "host/clipboard.h"
#include "host/trace.h"
#include "host/x11/x11_clipboard_serve.h"
#include "host/x11/x11_connection.h"

namespace brisquel {

class X11Clipboard final : public Clipboard, private X11EventListener {
 public:
  // How long another program may take over one answer before the
  // clipboard counts as busy.
  static constexpr std::chrono::milliseconds kAnswerLimit{2000};

  // With a trace, every text set is recorded there ("clipboard set").
  explicit X11Clipboard(X11Connection& connection, Trace* trace = nullptr);
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // kBusy when the owner does not answer in time; kNoText when there is no
  // owner or it offers no text.
  ClipboardStatus GetText(std::string* text) override;
  // kBusy when the server does not give us the selection.
  ClipboardStatus SetText(std::string_view text) override;

  enum class Kept {
    kNothing,     // the clipboard is not (or no longer) ours
    kManager,     // a clipboard manager took a copy
    kBackground,  // a background owner serves it; its process id in `keeper`
    kLost,        // neither could be had
  };
  // Called once, when the program is about to end. `keeper` may be null.
  Kept KeepAfterExit(pid_t* keeper = nullptr);

  // Whether our window holds the selection (false once another took it).
  bool owned() const { return owned_; }

 private:
  void HandleEvent(const _XEvent& event) override;
  // Reads events until a SelectionNotify for `selection` arrives; false on
  // timeout. The property it names goes to `property` (0: refused).
  bool AwaitNotify(XAtom selection, XAtom* property);
  // Reads events until our transfer property gets a new value.
  bool AwaitNewValue();
  // Blocks for events until `limit` or `done`.
  template <typename Done>
  bool AwaitEvents(Done done);
  // The text a SelectionNotify left in our transfer property, following an
  // incremental transfer when the owner starts one.
  ClipboardStatus ReadTransfer(std::string* bytes, XAtom* type);
  ClipboardStatus Request(XAtom target, std::string* bytes, XAtom* type);
  bool HandToManager();

  X11Connection& x_;
  Trace* trace_;
  ClipboardAtoms atoms_;
  XWindowId window_;
  std::string text_;  // X11 form: LF lines
  bool owned_ = false;
  // The last SelectionNotify that came for our window.
  bool notified_ = false;
  XAtom notified_selection_ = 0;
  XAtom notified_property_ = 0;
  unsigned new_values_ = 0;  // PropertyNewValue events on the transfer
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_CLIPBOARD_H_
