// Character tests shared by the scanners and the evaluators. A line ends at
// its size or at a NUL byte, whichever comes first; positions past the end
// (the end marker 256 included) read as the end.
#ifndef BRISQUEL_INTERP_LINE_CHARS_H_
#define BRISQUEL_INTERP_LINE_CHARS_H_

#include <string_view>

#include "interp/statement.h"

namespace brisquel {

inline bool AtEnd(std::string_view line, int pos) {
  return pos < 0 || static_cast<size_t>(pos) >= line.size() ||
         line[pos] == '\0';
}

// The character at `pos`, or '\0' at the end of the line.
inline char Peek(std::string_view line, int pos) {
  return AtEnd(line, pos) ? '\0' : line[pos];
}

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether `c` is the upper-case ASCII letter `upper` in either case: the
// cheap first test of a keyword lookup, which most words fail.
inline bool IsLetterIgnoringCase(char c, char upper) {
  return (c & ~0x20) == upper;
}

// Lines are at most 255 bytes, so that every offset stays below the end
// marker; a longer text is read as its first 255 bytes.
inline std::string_view LimitLine(std::string_view line) {
  return line.size() > kMaxTextBytes ? line.substr(0, kMaxTextBytes) : line;
}

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_LINE_CHARS_H_
