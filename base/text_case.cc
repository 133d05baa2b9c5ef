// Case mapping and case-insensitive comparison of UTF-8 texts, by the simple
// (one character to one character) mappings of Unicode for ASCII, Latin-1
// Supplement, Latin Extended-A, basic Greek and basic Cyrillic. Characters
// whose upper case needs more than one character keep their form (ß stays ß
// in capitals).
#include <array>
#include <cstdint>

#include "base/text.h"
#include "base/utf8_codec.h"

namespace brisquel {

namespace {

enum class Direction : uint8_t { kBoth, kToUpperOnly, kToLowerOnly };

// Capitals upper_first..upper_last pair with the small letters from
// lower_first on: every one of them (stride 1) or every other one, capital
// first (stride 2, alternating capital and small letter).
struct CaseRange {
  char32_t upper_first;
  char32_t upper_last;
  char32_t lower_first;
  uint8_t stride;
  Direction direction = Direction::kBoth;
};

constexpr std::array<CaseRange, 22> kCaseRanges = {{
    {0x0041, 0x005A, 0x0061, 1},
    {0x00C0, 0x00D6, 0x00E0, 1},
    {0x00D8, 0x00DE, 0x00F8, 1},
    {0x0100, 0x012E, 0x0101, 2},
    {0x0132, 0x0136, 0x0133, 2},
    {0x0139, 0x0147, 0x013A, 2},
    {0x014A, 0x0176, 0x014B, 2},
    {0x0178, 0x0178, 0x00FF, 1},
    {0x0179, 0x017D, 0x017A, 2},
    {0x0130, 0x0130, 0x0069, 1, Direction::kToLowerOnly},  // İ -> i
    {0x0049, 0x0049, 0x0131, 1, Direction::kToUpperOnly},  // ı -> I
    {0x0053, 0x0053, 0x017F, 1, Direction::kToUpperOnly},  // ſ -> S
    {0x039C, 0x039C, 0x00B5, 1, Direction::kToUpperOnly},  // µ -> Μ
    {0x0386, 0x0386, 0x03AC, 1},
    {0x0388, 0x038A, 0x03AD, 1},
    {0x038C, 0x038C, 0x03CC, 1},
    {0x038E, 0x038F, 0x03CD, 1},
    {0x0391, 0x03A1, 0x03B1, 1},
    {0x03A3, 0x03AB, 0x03C3, 1},
    {0x03A3, 0x03A3, 0x03C2, 1, Direction::kToUpperOnly},  // ς -> Σ
    {0x0400, 0x040F, 0x0450, 1},
    {0x0410, 0x042F, 0x0430, 1},
}};

char32_t ToLower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  for (const CaseRange& range : kCaseRanges) {
    if (range.direction == Direction::kToUpperOnly) continue;
    if (c < range.upper_first || c > range.upper_last) continue;
    if ((c - range.upper_first) % range.stride != 0) continue;
    return range.lower_first + (c - range.upper_first);
  }
  return c;
}

char32_t ToUpper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  for (const CaseRange& range : kCaseRanges) {
    if (range.direction == Direction::kToLowerOnly) continue;
    const char32_t lower_last =
        range.lower_first + (range.upper_last - range.upper_first);
    if (c < range.lower_first || c > lower_last) continue;
    if ((c - range.lower_first) % range.stride != 0) continue;
    return range.upper_first + (c - range.lower_first);
  }
  return c;
}

// The form two characters share when they differ only in case. A character
// outside ASCII never folds onto an ASCII letter (ı, ſ and İ stay apart from
// i and s), so an ASCII keyword matches exactly as many bytes as it has.
char32_t Fold(char32_t c) {
  const char32_t folded = ToLower(ToUpper(c));
  return c >= 0x80 && folded < 0x80 ? c : folded;
}

std::string MapCase(std::string_view text, char32_t (*map)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const DecodedChar c = DecodeUtf8(text, i);
    if (c.valid) {
      AppendUtf8(map(c.code_point), &out);
    } else {
      out.push_back(text[i]);
    }
    i += c.length;
  }
  return out;
}

// Compares `a` with the beginning of `b` (all of it when `whole`).
bool MatchIgnoringCase(std::string_view a, std::string_view b, bool whole) {
  size_t i = 0;
  size_t j = 0;
  while (j < b.size()) {
    if (i >= a.size()) return false;
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[j]);
    if (x < 0x80 && y < 0x80) {
      if (ToLower(x) != ToLower(y)) return false;
      ++i;
      ++j;
      continue;
    }
    const DecodedChar cx = DecodeUtf8(a, i);
    const DecodedChar cy = DecodeUtf8(b, j);
    if (cx.valid != cy.valid) return false;
    if (cx.valid ? Fold(cx.code_point) != Fold(cy.code_point) : x != y) {
      return false;
    }
    i += cx.length;
    j += cy.length;
  }
  return !whole || i == a.size();
}

}  // namespace

std::string Utf8Upper(std::string_view text) {
  return MapCase(text, ToUpper);
}

std::string Utf8Lower(std::string_view text) {
  return MapCase(text, ToLower);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return MatchIgnoringCase(a, b, true);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return MatchIgnoringCase(text, prefix, false);
}

// What MatchIgnoringCase compares, character by character: ASCII in small
// letters, other characters folded, bytes that begin no character as they
// are.
std::string FoldCaseKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      key.push_back(static_cast<char>(ToLower(byte)));
      ++i;
      continue;
    }
    const DecodedChar c = DecodeUtf8(text, i);
    if (c.valid) {
      AppendUtf8(Fold(c.code_point), &key);
    } else {
      key.push_back(text[i]);
    }
    i += c.length;
  }
  return key;
}

}  // namespace brisquel
