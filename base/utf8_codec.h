// Decoding and encoding single UTF-8 characters, for the text helpers.
#ifndef BRISQUEL_BASE_UTF8_CODEC_H_
#define BRISQUEL_BASE_UTF8_CODEC_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brisquel {

struct DecodedChar {
  char32_t code_point = 0;  // the byte itself when !valid
  size_t length = 1;        // bytes taken, 1 for an ill-formed byte
  bool valid = true;
};

// The character beginning at byte `i` (i < text.size()). A byte that does not
// begin a well-formed sequence (stray continuation, overlong form, surrogate,
// beyond U+10FFFF, cut short) decodes alone with valid = false.
DecodedChar DecodeUtf8(std::string_view text, size_t i);

void AppendUtf8(char32_t code_point, std::string* out);

}  // namespace brisquel

#endif  // BRISQUEL_BASE_UTF8_CODEC_H_
