// Answers for the CLIPBOARD selection and the text conversions.
#include "host/x11/x11_clipboard_serve.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>

namespace brisquel {
namespace {

// The request that carries the property, and its own header, must fit in
// what the server takes at once.
size_t LargestProperty(Display* display) {
  // Xlib returns 0 when the server lacks the BIG-REQUESTS extension, so the core limit steps in.
  // Both calls count in units of four bytes: 65535 units give 262140 bytes, less the 64 kept back,
  // 262076.
  long units = XExtendedMaxRequestSize(display);
  if (units == 0) units = XMaxRequestSize(display);
  return static_cast<size_t>(units) * 4 - 64;
}

// The bytes the target asks for, or false when we do not offer it.
bool Convert(const ClipboardAtoms& atoms, XAtom target, const std::string& text,
             std::string* bytes, XAtom* type) {
  // TEXT leaves the choice of encoding to the owner, so its answer is labelled UTF8_STRING; the
  // other two targets come back as their own type.
  if (target == atoms.utf8_string || target == atoms.plain_utf8 ||
      target == atoms.text) {
    *bytes = text;
    *type = target == atoms.text ? atoms.utf8_string : target;
    return true;
  }
  if (target == atoms.string) {
    *bytes = Utf8ToLatin1(text);
    *type = atoms.string;
    return true;
  }
  return false;
}

bool WriteTargets(Display* display, const ClipboardAtoms& atoms,
                  const XSelectionRequestEvent& request) {
  // Xlib takes format 32 data as an array of longs, which is what Atom is, and the length passed
  // counts elements, 5 here, not bytes.
  std::array<Atom, 5> offered = {atoms.targets, atoms.utf8_string,
                                 atoms.plain_utf8, atoms.text, atoms.string};
  XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                  PropModeReplace,
                  reinterpret_cast<const unsigned char*>(offered.data()),
                  static_cast<int>(offered.size()));
  return true;
}

bool WriteText(Display* display, const ClipboardAtoms& atoms,
               const XSelectionRequestEvent& request, const std::string& text) {
  std::string bytes;
  Atom type = 0;
  if (!Convert(atoms, request.target, text, &bytes, &type)) return false;
  // The check follows the conversion because Latin-1 and UTF-8 sizes can differ. Nothing has been
  // written yet, so a refusal leaves the requestor's property untouched.
  if (bytes.size() > LargestProperty(display)) return false;
  XChangeProperty(display, request.requestor, request.property, type, 8,
                  PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return true;
}

}  // namespace

ClipboardAtoms::ClipboardAtoms(X11Connection& x)
    : clipboard(x.Intern("CLIPBOARD")),
      targets(x.Intern("TARGETS")),
      utf8_string(x.Intern("UTF8_STRING")),
      string(XA_STRING),
      text(x.Intern("TEXT")),
      plain_utf8(x.Intern("text/plain;charset=utf-8")),
      incr(x.Intern("INCR")),
      clipboard_manager(x.Intern("CLIPBOARD_MANAGER")),
      save_targets(x.Intern("SAVE_TARGETS")),
      transfer(x.Intern("BRISQUEL_CLIPBOARD")) {}

std::string ToX11Text(std::string_view script_text) {
  // Without a NUL, find() gives npos and substr() keeps the whole text.
  script_text = script_text.substr(0, script_text.find('\0'));
  std::string out;
  out.reserve(script_text.size());
  for (size_t i = 0; i < script_text.size(); ++i) {
    // A CR is dropped only when an LF follows directly: "a\r\nb" becomes "a\nb", while a lone CR,
    // or one at the very end, stays.
    if (script_text[i] == '\r' && i + 1 < script_text.size() &&
        script_text[i + 1] == '\n') {
      continue;
    }
    out += script_text[i];
  }
  return out;
}

std::string FromX11Text(std::string_view x11_text) {
  std::string out;
  out.reserve(x11_text.size() + x11_text.size() / 16);
  for (size_t i = 0; i < x11_text.size(); ++i) {
    // "a\nb" becomes "a\r\nb". The test for i == 0 comes first because an LF at the start has no
    // character before it to look at.
    if (x11_text[i] == '\n' && (i == 0 || x11_text[i - 1] != '\r')) {
      out += '\r';
    }
    out += x11_text[i];
  }
  return out;
}

void AnswerSelectionRequest(X11Connection& connection,
                            const ClipboardAtoms& atoms, const XEvent& event,
                            const std::string& text) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  Display* display = connection.display();
  // The event is const, so the substitute property goes into a copy; the notification below still
  // echoes the fields of the original request.
  XSelectionRequestEvent answer_to = request;
  // Clients older than ICCCM 2 name no property; the target serves as one.
  if (answer_to.property == None) answer_to.property = request.target;
  // The trap lives to the end of the function, so its destructor syncs after XSendEvent: that
  // pushes the answer out and drops errors from both the property and the event.
  X11ErrorTrap trap(display);
  bool written = answer_to.target == atoms.targets
                     ? WriteTargets(display, atoms, answer_to)
                     : WriteText(display, atoms, answer_to, text);
  // The notification goes out after the property is written, since the requestor reads the
  // property on receiving it. It is sent for a refusal too, with property None, so that the
  // requestor is not left waiting.
  XEvent notify{};
  notify.xselection.type = SelectionNotify;
  notify.xselection.display = display;
  notify.xselection.requestor = request.requestor;
  notify.xselection.selection = request.selection;
  notify.xselection.target = request.target;
  notify.xselection.property = written ? answer_to.property : None;
  notify.xselection.time = request.time;
  // A requestor that has gone meanwhile is no error of ours; the trap
  // keeps it quiet.
  XSendEvent(display, request.requestor, False, NoEventMask, &notify);
}

}  // namespace brisquel
