// ParseStatement: one script line to nothing (blank, comment, label), a
// performed assignment, or a command Statement whose arguments are already
// evaluated.
#include "interp/parser.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "interp/assignment.h"
#include "interp/command_set.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/scanner.h"

namespace brisquel {

namespace {

// Room for a text value and the right side of a join before it is cut.
constexpr size_t kScratchBytes = 2 * kMaxTextBytes + 2;

int ReadBareWord(Machine& machine, std::string_view line, int pos, Atom* atom) {
  int end = pos;
  while (!AtEnd(line, end) && line[end] != ' ' && line[end] != ',') ++end;
  const std::string_view word = line.substr(pos, end - pos);
  *atom = machine.atoms.Add(word);
  if (*atom == 0 && !word.empty()) return kOutOfMemory;
  return NextArgOffset(line, end);
}

// Argument `j` at `pos`, tried as a text, then a number, then a handle
// variable, and taken as a bare word when it is none of them; a failing
// expression is no error. Returns the offset of the next argument,
// kEndOfLine, or 517.
int ReadArgument(Machine& machine, std::string_view line, int pos,
                 Statement* statement, int j, std::string* scratch) {
  VariableRef ref;
  const int ref_result = ParseVariableRef(machine, line, pos, &ref);
  const bool is_variable =
      ref.type != var_type::kNone && ref_result <= kEndOfLine;
  statement->argVarType[j] = is_variable ? ref.type : var_type::kNoVariable;
  statement->argVarIndex[j] = is_variable ? ref.index : var_type::kNoVariable;

  int result = EvalString(machine, line, pos, scratch);
  if (result <= kEndOfLine) {
    const Atom atom = machine.atoms.Add(*scratch);
    if (atom == 0 && !scratch->empty()) return kOutOfMemory;
    statement->argKind[j] = ArgumentKind::kString;
    statement->argValue[j] = atom;
    return result;
  }
  int32_t value = 0;
  int width = 0;
  result = EvalNumber(machine, line, pos, &value, &width);
  if (result <= kEndOfLine) {
    statement->argKind[j] = width == kWidthShort ? ArgumentKind::kShortNumber
                                                 : ArgumentKind::kLongNumber;
    statement->argValue[j] = value;
    return result;
  }
  if (is_variable &&
      (ref.type == var_type::kHandle || ref.type == var_type::kHandleElement)) {
    statement->argKind[j] = ArgumentKind::kHandle;
    statement->argValue[j] = machine.vars.ReadHandle(ref.type, ref.index);
    return ref_result;
  }
  Atom atom = 0;
  result = ReadBareWord(machine, line, pos, &atom);
  if (result > kEndOfLine) return result;
  statement->argKind[j] = ArgumentKind::kBareWord;
  statement->argValue[j] = atom;
  return result;
}

// Up to 32 arguments from `pos`; text after the 32nd is ignored.
ResultCode ReadArguments(Machine& machine, std::string_view line, int pos,
                         Statement* statement) {
  std::string scratch;
  scratch.reserve(kScratchBytes);
  for (int j = 0; j < kMaxArguments; ++j) {
    if (pos >= kEndOfLine || AtEnd(line, pos)) {
      statement->argPos[j] = kEndOfLine;
      return kSuccess;
    }
    statement->argPos[j] = static_cast<uint16_t>(pos);
    pos = ReadArgument(machine, line, pos, statement, j, &scratch);
    if (pos > kEndOfLine) return pos;
    ++statement->argCount;
  }
  return kSuccess;
}

}  // namespace

ResultCode ParseStatement(Machine& machine, std::string_view line, int pos,
                          Statement* statement) {
  line = LimitLine(line);
  // Cleared for every line, so that an assignment nested in IF leaves no
  // arguments behind for a second release.
  statement->argCount = 0;
  const int start = SkipSpaces(line, pos);
  if (start == kEndOfLine) return kSkippedLine;
  if (line[start] == ';' || line[start] == ':') return kSkippedLine;

  VariableRef target;
  ParseVariableRef(machine, line, start, &target);
  if (target.type != var_type::kNone) {
    std::string scratch;
    scratch.reserve(kScratchBytes);
    return PerformAssignment(machine, line, start, target, &scratch);
  }

  int keyword_end = 0;
  const int command = machine.commands.MatchAt(line, start, &keyword_end);
  if (command == 0) return kUnknownCommand;
  statement->command = static_cast<uint16_t>(command);
  statement->variant = machine.commands.Command(command).variant;
  return ReadArguments(machine, line, NextArgOffset(line, keyword_end),
                       statement);
}

void ReleaseArguments(Machine& machine, const Statement& statement) {
  const int count = std::min<int>(statement.argCount, kMaxArguments);
  for (int i = 0; i < count; ++i) {
    if (statement.argKind[i] == ArgumentKind::kString ||
        statement.argKind[i] == ArgumentKind::kBareWord) {
      machine.atoms.Delete(statement.Atom(i));
    }
  }
}

}  // namespace brisquel
