// Serving the CLIPBOARD selection: the targets we offer, the conversion of
// the scripts' CR LF text to the LF text X programs exchange, and the answer
// to one program's request. Shared by the run's clipboard and by the
// background owner that keeps the text after the run.
#ifndef BRISQUEL_HOST_X11_X11_CLIPBOARD_SERVE_H_
#define BRISQUEL_HOST_X11_X11_CLIPBOARD_SERVE_H_

#include <string>
#include <string_view>

#include "host/x11/latin1.h"  // the conversions of the STRING target
#include "host/x11/x11_connection.h"

namespace brisquel {

struct ClipboardAtoms {
  explicit ClipboardAtoms(X11Connection& connection);
  XAtom clipboard;
  XAtom targets;
  XAtom utf8_string;
  XAtom string;  // the legacy Latin-1 target
  XAtom text;
  XAtom plain_utf8;  // text/plain;charset=utf-8
  XAtom incr;
  XAtom clipboard_manager;
  XAtom save_targets;
  XAtom transfer;  // the property our own requests are answered in
};

// CR LF becomes LF; the text ends at its first NUL.
std::string ToX11Text(std::string_view script_text);
// A lone LF becomes CR LF (a CR LF already there stays as it is).
std::string FromX11Text(std::string_view x11_text);

// Answers `event` (a SelectionRequest for a selection we own) with `text`
// in X11 form: TARGETS, UTF8_STRING, the text/plain UTF-8 target, TEXT and
// STRING. Other targets, and a text too large for one request (there is no
// incremental transfer), are refused.
void AnswerSelectionRequest(X11Connection& connection,
                            const ClipboardAtoms& atoms, const _XEvent& event,
                            const std::string& text);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_CLIPBOARD_SERVE_H_
