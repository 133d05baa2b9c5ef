// Test helper: builds the Statement the parser would hand a handler, without
// going through the parser, so handler tests fail only for handler faults.
#ifndef BRISQUEL_TESTS_SUPPORT_STATEMENT_BUILDER_H_
#define BRISQUEL_TESTS_SUPPORT_STATEMENT_BUILDER_H_

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.h"
#include "interp/machine.h"
#include "interp/statement.h"

namespace brisquel::testing {

struct Arg {
  ArgumentKind kind = ArgumentKind::kNone;
  int32_t number = 0;
  std::string text;  // of a String or BareWord
  uint16_t var_type = var_type::kNoVariable;
  uint16_t var_index = var_type::kNoVariable;
};

inline Arg Str(std::string text) {
  return {ArgumentKind::kString, 0, std::move(text)};
}
inline Arg Word(std::string text) {
  return {ArgumentKind::kBareWord, 0, std::move(text)};
}
inline Arg Num(int32_t value) {
  bool is_short = value >= -32768 && value <= 32767;
  return {is_short ? ArgumentKind::kShortNumber : ArgumentKind::kLongNumber,
          value,
          {}};
}
inline Arg Handle(uint16_t handle) {
  return {ArgumentKind::kHandle, handle, {}};
}

// A variable reference as the argument that begins with it: its kind and
// value are those of the variable's current contents.
inline Arg Var(Machine& machine, uint16_t type, uint16_t index) {
  Arg arg;
  switch (type & ~var_type::kArrayFlag) {
    case var_type::kString:
      arg = Str(std::string(machine.vars.ReadString(type, index)));
      break;
    case var_type::kHandle:
      arg = Handle(machine.vars.ReadHandle(type, index));
      break;
    default: arg = Num(machine.vars.ReadNumber(type, index)); break;
  }
  arg.var_type = type;
  arg.var_index = index;
  return arg;
}

// The statement of command `keyword` (upper case, a keyword of the command
// table) with `args`. Texts are added to machine.atoms; the statement keeps
// their references.
inline Statement MakeStatement(Machine& machine, std::string_view keyword,
                               const std::vector<Arg>& args) {
  Statement statement;
  const int command = CommandNumber(keyword);
  if (command == 0) std::abort();  // a test names a command that is none
  statement.command = static_cast<uint16_t>(command);
  statement.variant = Commands().Command(command).variant;
  for (const Arg& arg : args) {
    int i = statement.argCount++;
    statement.argKind[i] = arg.kind;
    statement.argValue[i] = arg.number;
    if (arg.kind == ArgumentKind::kString ||
        arg.kind == ArgumentKind::kBareWord) {
      statement.argValue[i] = machine.atoms.Add(arg.text);
    }
    statement.argVarType[i] = arg.var_type;
    statement.argVarIndex[i] = arg.var_index;
  }
  statement.argPos[statement.argCount] = kEndOfLine;
  return statement;
}

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_STATEMENT_BUILDER_H_
