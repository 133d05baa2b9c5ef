// GOTO and labels, FOR/NEXT/BREAK and CALL.
#include "interp/control_flow.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "interp/machine.h"
#include "interp/parser.h"
#include "interp/runner.h"

namespace brisquel {

namespace {

// ---------------------------------------------------------------- FOR

bool IsLoopVariable(uint16_t type) {
  return type == var_type::kInteger || type == var_type::kIntegerElement ||
         type == var_type::kLong || type == var_type::kLongElement;
}

// Reads start, end and step from the arguments after the loop variable.
ResultCode ReadLoopNumbers(const Statement& statement, ForEntry* entry) {
  std::array<int32_t*, 3> targets = {&entry->start, &entry->end, &entry->step};
  size_t numbers = 0;
  for (int i = 1; i < statement.argCount; ++i) {
    switch (statement.argKind[i]) {
      case ArgumentKind::kBareWord: continue;  // =, TO, STEP ...
      case ArgumentKind::kShortNumber:
      case ArgumentKind::kLongNumber:
        if (numbers == targets.size()) return kInvalidParameter;
        *targets[numbers++] = statement.argValue[i];
        break;
      default: return kInvalidParameter;
    }
  }
  if (numbers == 2 && entry->start > entry->end) entry->step = -1;
  return kSuccess;
}

// An integer variable holds only 16 bits: it would wrap round before it
// passed an end beyond them, and could not take such a start.
bool FitsLoopVariable(const ForEntry& entry) {
  const uint16_t type = entry.variable_type & ~var_type::kArrayFlag;
  auto fits = [](int32_t value) { return value >= -32768 && value <= 32767; };
  return type != var_type::kInteger || (fits(entry.start) && fits(entry.end));
}

bool EntersLoop(const ForEntry& entry) {
  if (entry.step > 0) return entry.start <= entry.end;
  if (entry.step < 0) return entry.start >= entry.end;
  return true;
}

// Continues after the NEXT that follows the current line.
ResultCode LeaveLoop(Machine& machine) {
  RunnerState& runner = machine.runner;
  int next = FindMatchingNext(machine, runner.nextLine);
  if (next >= runner.lineCount) return kMissingNext;
  runner.nextLine = next + 1;
  return kSuccess;
}

// ---------------------------------------------------------------- CALL

constexpr size_t kMaxScriptBytes = 32767;
constexpr size_t kMaxDocumentName = 127;

}  // namespace

ResultCode GotoCommand(Machine& machine, Statement& statement) {
  if (!statement.Is(0, ArgumentKind::kBareWord)) return kInvalidParameter;
  int line = FindLabel(machine, machine.atoms.Name(statement.Atom(0)));
  if (line < 0) return kNoSuchLabel;
  machine.runner.nextLine = line;
  return kSuccess;
}

ResultCode ForCommand(Machine& machine, Statement& statement) {
  ForStack& stack = machine.for_stack;
  if (stack.top + 1 >= ForStack::kDepth) return kForNesting;
  if (statement.argCount < 1 || !IsLoopVariable(statement.argVarType[0])) {
    return kInvalidParameter;
  }
  ForEntry entry;
  entry.loop_line = machine.runner.nextLine;
  entry.variable_type = statement.argVarType[0];
  entry.variable_index = statement.argVarIndex[0];
  if (ResultCode code = ReadLoopNumbers(statement, &entry); code != kSuccess) {
    return code;
  }
  if (!FitsLoopVariable(entry)) return kOverflow;
  if (!EntersLoop(entry)) return LeaveLoop(machine);
  stack.entries[++stack.top] = entry;
  machine.vars.WriteNumber(entry.variable_type, entry.variable_index,
                           entry.start);
  return kSuccess;
}

// The direction comes from start and end alone, not from the step's sign.
// The end test uses the exact sum, so a loop that ends at the limit of a
// long variable ends rather than wrapping round to run forever; the
// variable takes the wrapped value as any assignment would.
ResultCode NextCommand(Machine& machine, Statement&) {
  ForStack& stack = machine.for_stack;
  if (stack.top < 0) return kNextWithoutFor;
  const ForEntry& entry = stack.entries[stack.top];
  int64_t value = int64_t{machine.vars.ReadNumber(entry.variable_type,
                                                  entry.variable_index)} +
                  entry.step;
  machine.vars.WriteNumber(entry.variable_type, entry.variable_index,
                           static_cast<int32_t>(static_cast<uint32_t>(value)));
  bool goes_on =
      entry.end >= entry.start ? value <= entry.end : value >= entry.end;
  if (goes_on) {
    machine.runner.nextLine = entry.loop_line;
  } else {
    --stack.top;
  }
  return kSuccess;
}

ResultCode BreakCommand(Machine& machine, Statement&) {
  if (machine.for_stack.top < 0) return kBreakWithoutFor;
  if (ResultCode code = LeaveLoop(machine); code != kSuccess) return code;
  --machine.for_stack.top;
  return kSuccess;
}

// Replaces the script with the named file and starts it from its first line.
// Variables, the loops and a suspended trap carry over; the trap does not.
ResultCode CallCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kString)) return kInvalidParameter;
  std::string_view name = machine.atoms.Name(statement.Atom(0));
  if (name.empty()) return kEmptyString;

  LoadedFile file;
  if (machine.host.files.ReadWholeFile(name, kMaxScriptBytes, &file) !=
      dos_error::kNone) {
    return kDosError;
  }
  if (file.size > kMaxScriptBytes) return kCalledFileTooLarge;
  if (file.bytes.size() != file.size) return kDosError;

  std::string text = IsValidUtf8(file.bytes) ? std::move(file.bytes)
                                             : Windows1252ToUtf8(file.bytes);
  std::string document(CutUtf8(name, kMaxDocumentName));
  machine.script.ReplaceText(text, document, file.full_path);
  machine.ScriptReplaced();
  machine.host.desktop.SetMainWindowTitle("Brisquel - " + document);

  machine.runner.nextLine = 0;
  machine.runner.lineCount = machine.script.LineCount();
  machine.trap.trapLine = 0;
  return kSuccess;
}

int FindLabel(Machine& machine, std::string_view name) {
  if (machine.compiled) return machine.compiled->FindLabel(name);
  for (int i = 0; i < machine.runner.lineCount; ++i) {
    std::string line = ReadScriptLine(machine, i);
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != ':') continue;
    if (std::string_view(line).substr(start + 1) == name) return i;
  }
  return -1;
}

int FindMatchingNext(Machine& machine, int from) {
  if (machine.compiled) return machine.compiled->FindMatchingNext(from);
  int count = machine.runner.lineCount;
  for (int i = from < 0 ? 0 : from; i < count; ++i) {
    const int keyword =
        machine.commands.MatchKeyword(ReadScriptLine(machine, i));
    if (machine.commands.Serves(keyword, NextCommand)) {
      return i;
    }
  }
  return count;
}

}  // namespace brisquel
