// UTF-8 helpers: decoding, cutting on character boundaries, counting, and
// reading Windows-1252.
#include "base/text.h"

#include <array>
#include <cstdint>

#include "base/utf8_codec.h"

namespace brisquel {

namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Bytes 0x80..0x9F of Windows-1252. The five codes the code page leaves
// undefined map to the C1 control of the same number, as Windows does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

DecodedChar DecodeUtf8(std::string_view text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {lead, 1, true};
  const DecodedChar invalid{lead, 1, false};
  size_t length;
  char32_t code_point;
  // The second byte's range excludes overlong forms, surrogates and values
  // beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // Two-byte leads start at 0xC2 because 0xC0 and 0xC1 could only spell values below 0x80, which
  // one byte already holds.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    // 0xED 0x9F 0xBF is U+D7FF; a second byte of 0xA0 would begin the surrogates at U+D800.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return invalid;
  }
  // Subtracting cannot wrap, since the caller guarantees i < text.size(). A sequence cut short
  // gives up only its lead byte, so the bytes after it are decoded again on their own.
  if (text.size() - i < length) return invalid;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[i + k]);
    if (k == 1 ? (byte < low || byte > high) : !IsContinuation(byte)) {
      return invalid;
    }
    // Each continuation byte adds six bits: for E2 82 AC the value goes 0x02, 0x82, 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, length, true};
}

// The range is not checked here: callers must pass a code point up to U+10FFFF that is no
// surrogate, or the output is not well-formed UTF-8.
void AppendUtf8(char32_t code_point, std::string* out) {
  auto put = [out](uint32_t byte) { out->push_back(static_cast<char>(byte)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

std::string_view CutUtf8(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t end = 0;
  // Here end < max_bytes < text.size(), as DecodeUtf8 requires. With "ab" plus a two-byte
  // character and a limit of 3, end stops at 2 because next would be 4.
  while (end < max_bytes) {
    const size_t next = end + DecodeUtf8(text, end).length;
    if (next > max_bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const DecodedChar c = DecodeUtf8(bytes, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  // Only an estimate: a byte can grow to three, as 0x80 does, and the string then reallocates.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xA0) {
      AppendUtf8(kWindows1252High[byte - 0x80], &out);
    } else {
      // Outside 0x80..0x9F the byte value equals its code point, so 0xE9 becomes U+00E9, written
      // C3 A9.
      AppendUtf8(byte, &out);
    }
  }
  return out;
}

size_t CountUtf8Chars(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += DecodeUtf8(text, i).length) {
    ++count;
  }
  return count;
}

size_t Utf8Offset(std::string_view text, size_t n) {
  size_t i = 0;
  // Walks from the start, so the cost grows with n. The size test ends the walk when n exceeds the
  // character count, leaving i at text.size().
  for (; i < text.size() && n > 0; --n) i += DecodeUtf8(text, i).length;
  return i;
}

}  // namespace brisquel
