// Latin-1 conversions.
#include "host/x11/latin1.h"

#include "base/utf8_codec.h"

namespace brisquel {

// Converts between UTF-8 and Latin-1 one character at a time, relying on Latin-1 bytes being equal
// to the first 256 code points.
std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    DecodedChar decoded = DecodeUtf8(utf8, at);
    at += decoded.length;
    bool fits = decoded.valid && decoded.code_point <= 0xFF;
    out += fits ? static_cast<char>(decoded.code_point) : '?';
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // The cast keeps bytes from 0x80 up from turning into negative code points.
  for (char c : latin1) AppendUtf8(static_cast<unsigned char>(c), &out);
  return out;
}

}  // namespace brisquel
