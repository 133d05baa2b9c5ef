// The language's commands as the parser and the dispatcher see them: rows in
// command-number order, each with its keyword, the handler that serves it and
// the variant that tells apart the keywords a handler shares. The rows
// themselves are the command table (commands/command_table.h); a Machine is
// given them when it is made.
#ifndef BRISQUEL_INTERP_COMMAND_SET_H_
#define BRISQUEL_INTERP_COMMAND_SET_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

using CommandHandler = ResultCode (*)(Machine& machine, Statement& statement);

struct CommandEntry {
  constexpr CommandEntry(std::string_view name, CommandHandler serve)
      : keyword(name), handler(serve) {}
  // `kind` is an enumerator of the handler's own variant type.
  template <typename Variant>
  requires std::is_enum_v<Variant>
  constexpr CommandEntry(std::string_view name, CommandHandler serve,
                         Variant kind)
      : keyword(name), handler(serve), variant(static_cast<uint8_t>(kind)) {}

  std::string_view keyword;  // upper case
  CommandHandler handler;
  uint8_t variant = 0;  // the parser puts it into Statement::variant
};

// A command table with its first-letter index; the table's own is built at
// compile time. Refers to the rows, which must outlive it.
class CommandSet {
 public:
  static constexpr size_t kMaxRows = 255;

  // REQUIRES: at most kMaxRows rows, each keyword beginning with a capital
  // letter (a row whose keyword does not is never found).
  constexpr explicit CommandSet(std::span<const CommandEntry> rows)
      : rows_(rows.data()), count_(rows.size()) {
    size_t next = 0;
    for (int letter = 0; letter < 26; ++letter) {
      start_[letter] = static_cast<uint8_t>(next);
      for (size_t row = 0; row < count_ && row < kMaxRows; ++row) {
        const std::string_view keyword = rows[row].keyword;
        if (!keyword.empty() && keyword[0] == 'A' + letter) {
          by_letter_[next++] = static_cast<uint8_t>(row);
        }
      }
    }
    start_[26] = static_cast<uint8_t>(next);
  }

  std::span<const CommandEntry> rows() const { return {rows_, count_}; }
  int size() const { return static_cast<int>(count_); }
  // REQUIRES: 1 <= number <= size().
  const CommandEntry& Command(int number) const { return rows_[number - 1]; }

  // The command whose keyword stands at `pos` of `line`, followed by a
  // space or the end of the line (a tab does not count); the first row in
  // table order wins, so that space is all that tells DEL from DELETE. 0
  // when none matches; else `keyword_end` is the offset after the keyword.
  // REQUIRES: `pos` lies inside the line.
  int MatchAt(std::string_view line, int pos, int* keyword_end) const;
  // The command number whose keyword begins `line` after its leading
  // spaces, matched as ParseStatement matches it but with nothing evaluated
  // or assigned: 0 for a blank, comment, label or assignment line and for
  // an unknown keyword.
  int MatchKeyword(std::string_view line) const;

  // Whether command `number` (0 for none) is served by `handler`: how the
  // interpreter recognises the few commands it treats specially.
  bool Serves(int number, CommandHandler handler) const {
    return number >= 1 && number <= size() &&
           Command(number).handler == handler;
  }

 private:
  // The rows whose keyword begins with the letter `c` (either case), in
  // table order. Empty for anything but a letter.
  std::span<const uint8_t> RowsBeginningWith(char c) const;

  const CommandEntry* rows_;
  size_t count_;
  // Rows grouped by the first letter of their keyword, each group in table
  // order: group L is by_letter_[start_[L] .. start_[L + 1]).
  std::array<uint8_t, kMaxRows> by_letter_{};
  std::array<uint8_t, 27> start_{};
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_COMMAND_SET_H_
