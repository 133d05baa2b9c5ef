// The 121 command keywords in command-number order, each with its handler.
#ifndef BRISQUEL_INTERP_COMMAND_TABLE_H_
#define BRISQUEL_INTERP_COMMAND_TABLE_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

using CommandHandler = ResultCode (*)(Machine& machine, Statement& statement);

struct CommandEntry {
  std::string_view keyword;  // upper case
  CommandHandler handler;
};

inline constexpr int kCommandCount = 121;

// Row i holds command number i + 1.
std::span<const CommandEntry> CommandTable();

// The rows whose keyword begins with the letter `c` (either case), in table
// order, so that a lookup tries only those and still takes the first row
// that matches. Empty for anything but a letter.
std::span<const uint8_t> CommandRowsBeginningWith(char c);

// Command numbers that other code tests by name.
namespace cmd {
inline constexpr uint16_t kIf = 9;
inline constexpr uint16_t kStop = 19;
inline constexpr uint16_t kEnd = 21;
inline constexpr uint16_t kNext = 60;
}  // namespace cmd

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_COMMAND_TABLE_H_
