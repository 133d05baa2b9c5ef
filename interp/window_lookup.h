// Finding a top-level window by the beginning of its title.
#ifndef BRISQUEL_INTERP_WINDOW_LOOKUP_H_
#define BRISQUEL_INTERP_WINDOW_LOOKUP_H_

#include <string_view>

#include "host/desktop.h"

namespace brisquel {

// Titles are compared on their first 63 characters, so a longer text finds
// nothing. Characters rather than bytes, so that titles in other scripts than
// Latin get the same reach.
inline constexpr size_t kTitleCompareChars = 63;

// The topmost top-level window (hidden, minimised and our own ones included)
// whose title begins with `title`, without regard to case; 0 when none does.
// The empty text finds the topmost window.
WindowHandle FindWindowByTitle(Desktop& desktop, std::string_view title);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_WINDOW_LOOKUP_H_
