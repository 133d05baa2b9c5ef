// The CLIPBOARD selection for the run's clipboard commands.
#include "host/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "host/trace_records.h"
#include "host/x11/x11_clipboard_keeper.h"

namespace brisquel {
namespace {

// More than the clipboard commands could ever use; an owner that sends
// more is refused rather than followed.
constexpr size_t kLargestText = 16 << 20;

// Reads and deletes the transfer property; an empty read with type 0 means
// it was missing.
bool TakeProperty(Display* d, Window window, Atom property, std::string* bytes,
                  Atom* type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, hence the division by 4. The server deletes the
  // property only when this read reaches its end, so one that is too long stays in place and
  // leaves `after` above 0.
  if (XGetWindowProperty(d, window, property, 0, kLargestText / 4, True,
                         AnyPropertyType, &actual, &format, &count, &after,
                         &data) != Success) {
    return false;
  }
  *type = actual;
  bytes->assign(reinterpret_cast<const char*>(data),
                data == nullptr ? 0 : count * (format / 8));
  if (data != nullptr) XFree(data);
  return after == 0;
}

}  // namespace

X11Clipboard::X11Clipboard(X11Connection& connection, Trace* trace)
    : x_(connection), trace_(trace), atoms_(connection) {
  Display* d = x_.display();
  window_ = XCreateSimpleWindow(d, x_.root(), -10, -10, 1, 1, 0, 0, 0);
  // Property events are needed for incremental transfers, where each new piece is announced only
  // by a change of the transfer property.
  x_.SelectEvents(window_, PropertyChangeMask);
  x_.AddListener(this);
}

X11Clipboard::~X11Clipboard() {
  x_.RemoveListener(this);
  X11ErrorTrap trap(x_.display());
  XDestroyWindow(x_.display(), window_);
}

void X11Clipboard::HandleEvent(const XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner == window_) {
        AnswerSelectionRequest(x_, atoms_, event, text_);
      }
      break;
    case SelectionClear:
      if (event.xselectionclear.window == window_ &&
          event.xselectionclear.selection == atoms_.clipboard) {
        // Only the flag changes; text_ stays but GetText no longer answers from it.
        owned_ = false;
      }
      break;
    case SelectionNotify:
      if (event.xselection.requestor == window_) {
        notified_ = true;
        notified_selection_ = event.xselection.selection;
        notified_property_ = event.xselection.property;
      }
      break;
    case PropertyNotify:
      if (event.xproperty.window == window_ &&
          event.xproperty.atom == atoms_.transfer &&
          event.xproperty.state == PropertyNewValue) {
        // Our own deletions of the property raise PropertyNotify too, with another state, and must
        // not count as pieces.
        ++new_values_;
      }
      break;
  }
}

// Runs the listeners until `done` holds or kAnswerLimit has passed since the call. Events are
// processed before each poll because Xlib may already have read some into its queue, where poll on
// the socket would not see them. The result of poll is not needed: after an event, a timeout or a
// signal, the loop tests `done` and the deadline again.
template <typename Done>
bool X11Clipboard::AwaitEvents(Done done) {
  auto until = std::chrono::steady_clock::now() + kAnswerLimit;
  while (true) {
    x_.ProcessEvents();
    if (done()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{ConnectionNumber(x_.display()), POLLIN, 0};
    poll(&wait, 1, static_cast<int>(left.count()));
  }
}

bool X11Clipboard::AwaitNotify(XAtom selection, XAtom* property) {
  bool came = AwaitEvents(
      [&] { return notified_ && notified_selection_ == selection; });
  // Cleared so that the next wait needs a notification of its own.
  notified_ = false;
  *property = notified_property_;
  return came;
}

bool X11Clipboard::AwaitNewValue() {
  // Only dispatched events are counted, so a piece whose event is still queued is picked up by the
  // first ProcessEvents of the wait.
  unsigned seen = new_values_;
  return AwaitEvents([&] { return new_values_ != seen; });
}

ClipboardStatus X11Clipboard::ReadTransfer(std::string* bytes, XAtom* type) {
  Display* d = x_.display();
  if (!TakeProperty(d, window_, atoms_.transfer, bytes, type)) {
    return ClipboardStatus::kNoText;
  }
  if (*type != atoms_.incr) return ClipboardStatus::kDone;
  // Incremental: deleting the property asks for each next piece, and an
  // empty piece ends the text.
  bytes->clear();
  *type = None;
  while (true) {
    // The time limit starts afresh for each piece, so a long transfer may take more than
    // kAnswerLimit in all as long as the owner keeps sending.
    if (!AwaitNewValue()) return ClipboardStatus::kBusy;
    std::string piece;
    Atom piece_type = None;
    if (!TakeProperty(d, window_, atoms_.transfer, &piece, &piece_type)) {
      return ClipboardStatus::kNoText;
    }
    if (piece.empty()) return ClipboardStatus::kDone;
    *type = piece_type;
    bytes->append(piece);
    // TakeProperty bounds one piece; this bounds their sum.
    if (bytes->size() > kLargestText) return ClipboardStatus::kNoText;
  }
}

ClipboardStatus X11Clipboard::Request(XAtom target, std::string* bytes,
                                      XAtom* type) {
  Display* d = x_.display();
  // Removes what an earlier transfer may have left, so that it cannot be read as the answer to
  // this request.
  XDeleteProperty(d, window_, atoms_.transfer);
  XConvertSelection(d, atoms_.clipboard, target, atoms_.transfer, window_,
                    CurrentTime);
  XAtom property = None;
  if (!AwaitNotify(atoms_.clipboard, &property)) return ClipboardStatus::kBusy;
  // The owner answered but cannot supply this target, unlike the timeout above; GetText uses the
  // difference to try another target.
  if (property == None) return ClipboardStatus::kNoText;
  return ReadTransfer(bytes, type);
}

ClipboardStatus X11Clipboard::GetText(std::string* text) {
  Display* d = x_.display();
  Window owner = XGetSelectionOwner(d, atoms_.clipboard);
  if (owner == None) return ClipboardStatus::kNoText;
  // Our own text needs no transfer. The server's answer is tested as well because owned_ stays
  // true until a SelectionClear has been dispatched.
  if (owner == window_ && owned_) {
    *text = FromX11Text(text_);
    return ClipboardStatus::kDone;
  }
  std::string bytes;
  XAtom type = None;
  ClipboardStatus status = Request(atoms_.utf8_string, &bytes, &type);
  // Only a refusal leads to the second request; an owner that timed out gives kBusy at once and is
  // not waited for again.
  if (status == ClipboardStatus::kNoText) {
    status = Request(atoms_.string, &bytes, &type);
  }
  if (status != ClipboardStatus::kDone) return status;
  // The type the owner reported decides the conversion, not the target asked for. The text then
  // ends at its first NUL; without one, find gives npos and substr keeps everything.
  if (type == atoms_.string) bytes = Latin1ToUtf8(bytes);
  *text = FromX11Text(bytes.substr(0, bytes.find('\0')));
  return ClipboardStatus::kDone;
}

ClipboardStatus X11Clipboard::SetText(std::string_view text) {
  Display* d = x_.display();
  // Stored before the selection is claimed, since from then on HandleEvent answers requests from
  // text_.
  text_ = ToX11Text(text);
  XSetSelectionOwner(d, atoms_.clipboard, window_, CurrentTime);
  // XSetSelectionOwner returns no verdict, so the server is asked who the owner is now.
  owned_ = XGetSelectionOwner(d, atoms_.clipboard) == window_;
  if (!owned_) return ClipboardStatus::kBusy;
  if (trace_ != nullptr)
    trace_->Record("clipboard", "set " + QuoteForTrace(text));
  return ClipboardStatus::kDone;
}

// The manager asks for our targets and then for the text while we wait,
// so the requests are answered by HandleEvent meanwhile.
bool X11Clipboard::HandToManager() {
  Display* d = x_.display();
  // With no manager running this returns at once instead of waiting out the time limit.
  if (XGetSelectionOwner(d, atoms_.clipboard_manager) == None) return false;
  XConvertSelection(d, atoms_.clipboard_manager, atoms_.save_targets, None,
                    window_, CurrentTime);
  XAtom property = None;
  return AwaitNotify(atoms_.clipboard_manager, &property) && property != None;
}

X11Clipboard::Kept X11Clipboard::KeepAfterExit(pid_t* keeper) {
  x_.ProcessEvents();  // a SelectionClear may be waiting
  if (!owned_ ||
      XGetSelectionOwner(x_.display(), atoms_.clipboard) != window_) {
    return Kept::kNothing;
  }
  // The manager comes first because it needs no extra process. The keeper is started only when
  // that fails, and it takes the selection over from our window with its own copy of the text.
  if (HandToManager()) return Kept::kManager;
  pid_t pid = StartClipboardKeeper(DisplayString(x_.display()), text_);
  if (pid <= 0) return Kept::kLost;
  if (keeper != nullptr) *keeper = pid;
  return Kept::kBackground;
}

}  // namespace brisquel
