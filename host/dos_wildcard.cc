/*
 * Matches names against DOS wildcards and filters directory entries by attribute. For a match,
 * both texts are lowered, split into UTF-8 characters and compared through a table over all pairs
 * of positions, so the work grows with pattern length times name length however many stars there
 * are. A name without a dot gets a second try with one appended.
 */
#include "host/dos_wildcard.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "host/file_system.h"

namespace brisquel {

namespace {

// Splits UTF-8 text into its characters; a stray byte counts as one.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    size_t end = pos + 1;
    // Stopping at the first byte that is no continuation keeps a cut-off sequence from swallowing
    // the character after it.
    while (end < text.size() && end < pos + length &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
    characters.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return characters;
}

// Table of "pattern from i matches name from j", filled from the ends.
bool Match(const std::vector<std::string_view>& pattern,
           const std::vector<std::string_view>& name) {
  const size_t m = pattern.size();
  const size_t n = name.size();
  std::vector<char> table((m + 1) * (n + 1), 0);
  auto at = [&](size_t i, size_t j) -> char& { return table[i * (n + 1) + j]; };
  // An exhausted pattern matches only an exhausted name; the rest of this row stays 0.
  at(m, n) = 1;
  // Both loops run backwards because a cell reads its neighbours at i + 1 and j + 1.
  for (size_t i = m; i-- > 0;) {
    for (size_t j = n + 1; j-- > 0;) {
      const bool name_left = j < n;
      const bool at_dot_or_end = !name_left || name[j] == ".";
      bool matches = false;
      if (pattern[i] == "*") {
        // The star either ends here or takes one more character and stays in force.
        matches = at(i + 1, j) || (name_left && at(i, j + 1));
      } else if (pattern[i] == "?") {
        matches = at_dot_or_end ? at(i + 1, j) : at(i + 1, j + 1);
      } else {
        matches = name_left && pattern[i] == name[j] && at(i + 1, j + 1);
      }
      at(i, j) = matches;
    }
  }
  return at(0, 0);
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  const std::string lower_pattern = Utf8Lower(pattern);
  std::string lower_name = Utf8Lower(name);
  const auto pattern_characters = Characters(lower_pattern);
  if (Match(pattern_characters, Characters(lower_name))) return true;
  if (lower_name.find('.') != std::string::npos) return false;
  lower_name += '.';
  return Match(pattern_characters, Characters(lower_name));
}

bool DosAttributesMatch(int attributes, int attribute_mask) {
  constexpr int kSearchedOnly = dos_attr::kHidden | dos_attr::kSystem |
                                dos_attr::kDirectory | dos_attr::kVolume;
  // Hidden plus system is 0x06; a mask of 0x02 leaves 0x04, so the entry is not reported.
  return (attributes & kSearchedOnly & ~attribute_mask) == 0;
}

}  // namespace brisquel
