/*
 * Walks the top-level windows in the desktop's order and returns the first whose title, cut to its
 * leading characters, starts with the given text.
 */
#include "interp/window_lookup.h"

#include <string>

#include "base/text.h"

namespace brisquel {

WindowHandle FindWindowByTitle(Desktop& desktop, std::string_view title) {
  if (CountUtf8Chars(title) > kTitleCompareChars) return 0;
  for (WindowHandle window : desktop.TopLevelWindows()) {
    // Kept in a local because `compared` only views it.
    const std::string text = desktop.WindowText(window);
    std::string_view compared(text);
    compared = compared.substr(0, Utf8Offset(compared, kTitleCompareChars));
    if (StartsWithIgnoreCase(compared, title)) {
      return window;
    }
  }
  return 0;
}

}  // namespace brisquel
