// UTF-8 helpers. Texts are UTF-8 inside; every limit counts bytes and never
// leaves a broken character behind.
#ifndef BRISQUEL_BASE_TEXT_H_
#define BRISQUEL_BASE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brisquel {

// The longest prefix of `text` of at most `max_bytes` bytes that does not end
// inside a multi-byte character.
std::string_view CutUtf8(std::string_view text, size_t max_bytes);

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8 (how script files that are not UTF-8 are read).
std::string Windows1252ToUtf8(std::string_view bytes);

// Characters (code points) of `text`; a byte that does not begin a
// well-formed sequence counts as one character.
size_t CountUtf8Chars(std::string_view text);
// The byte offset at which character `n` (0-based) begins; text.size() when
// the text has no more than n characters.
size_t Utf8Offset(std::string_view text, size_t n);

// Case mapping for at least the Latin ranges; other characters stay as they
// are. The result may differ in byte length from the input.
std::string Utf8Upper(std::string_view text);
std::string Utf8Lower(std::string_view text);

// Case-insensitive comparisons, on the same mapping.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
// A key that texts equal under EqualsIgnoreCase share, for looking them up
// (two texts with one key are not always equal: compare them after).
std::string FoldCaseKey(std::string_view text);

}  // namespace brisquel

#endif  // BRISQUEL_BASE_TEXT_H_
