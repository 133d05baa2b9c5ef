/*
 * Formats strings and rectangles as single-line text for trace records; both functions depend on
 * nothing but their argument.
 */
#include "host/trace_records.h"

namespace brisquel {

std::string QuoteForTrace(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        // The unsigned byte keeps UTF-8 bytes from 0x80 up out of this branch, where a signed char
        // would compare as negative. Escape, 0x1B, becomes \x1B.
        if (byte < 0x20 || byte == 0x7F) {
          quoted += "\\x";
          quoted += kHex[byte >> 4];
          quoted += kHex[byte & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string RectForTrace(const Rect& rect) {
  return "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) +
         "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom) +
         "]";
}

}  // namespace brisquel
