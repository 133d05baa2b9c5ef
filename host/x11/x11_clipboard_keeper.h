// The background owner that keeps a text on the CLIPBOARD selection after
// the program has ended, as command-line clipboard tools do.
//
// It is a detached process (forked twice, in a session of its own) with
// only its own X connection: it closes every descriptor it inherited,
// touches none of the program's state, and ends as soon as another
// program takes the clipboard or the X server goes away. ps shows it as
// "brisquel: clipboard", not as the run that started it.
#ifndef BRISQUEL_HOST_X11_X11_CLIPBOARD_KEEPER_H_
#define BRISQUEL_HOST_X11_X11_CLIPBOARD_KEEPER_H_

#include <sys/types.h>

#include <string>

namespace brisquel {

// Starts the keeper for `text` (X11 form) on `display_name` and returns
// its process id once it owns the clipboard; 0 when it could not start or
// did not get the clipboard.
pid_t StartClipboardKeeper(const std::string& display_name,
                           const std::string& text);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_CLIPBOARD_KEEPER_H_
