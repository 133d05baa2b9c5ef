// Latin-1, the character set of the core X fonts and of STRING properties,
// to and from the UTF-8 used everywhere else.
#ifndef BRISQUEL_HOST_X11_LATIN1_H_
#define BRISQUEL_HOST_X11_LATIN1_H_

#include <string>
#include <string_view>

namespace brisquel {

// Characters beyond Latin-1, and each byte of a broken sequence, become '?'.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_LATIN1_H_
