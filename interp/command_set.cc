// Keyword lookup over a command table through its first-letter index.
#include "interp/command_set.h"

#include "base/text.h"
#include "interp/line_chars.h"
#include "interp/scanner.h"

namespace brisquel {

std::span<const uint8_t> CommandSet::RowsBeginningWith(char c) const {
  const int letter = (c | 0x20) - 'a';
  if (letter < 0 || letter >= 26) return {};
  const auto begin = by_letter_.begin();
  return {begin + start_[letter], begin + start_[letter + 1]};
}

int CommandSet::MatchAt(std::string_view line, int pos,
                        int* keyword_end) const {
  const std::string_view text = line.substr(pos);
  for (const uint8_t row : RowsBeginningWith(text[0])) {
    const std::string_view keyword = rows_[row].keyword;
    if (!StartsWithIgnoreCase(text, keyword)) continue;
    const char after = Peek(text, static_cast<int>(keyword.size()));
    if (after != ' ' && after != '\0') continue;
    *keyword_end = pos + static_cast<int>(keyword.size());
    return row + 1;
  }
  return 0;
}

int CommandSet::MatchKeyword(std::string_view line) const {
  line = LimitLine(line);
  const int start = SkipSpaces(line, 0);
  if (start == kEndOfLine) return 0;
  // Comments, labels and variables begin with no letter, so no keyword
  // matches them.
  int keyword_end = 0;
  return MatchAt(line, start, &keyword_end);
}

}  // namespace brisquel
