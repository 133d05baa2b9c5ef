// IF: a condition on numbers or texts, and the rest of the line run as a
// nested command when it holds.
#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "interp/control_flow.h"
#include "interp/dispatch.h"
#include "interp/machine.h"
#include "interp/parser.h"
#include "interp/runner.h"

namespace brisquel {

namespace {

enum class Comparison {
  kEqual,
  kNotEqual,
  kGreater,
  kGreaterOrEqual,
  kLess,
  kLessOrEqual,
  kEqualIgnoringCase,
  kNotEqualIgnoringCase,
};

struct OperatorWord {
  std::string_view word;
  Comparison comparison;
  bool numbers;  // compares numbers
  bool texts;    // compares texts
};

constexpr std::array kOperators = {
    OperatorWord{"EQ", Comparison::kEqual, true, true},
    OperatorWord{"=", Comparison::kEqual, true, true},
    OperatorWord{"NE", Comparison::kNotEqual, true, true},
    OperatorWord{"<>", Comparison::kNotEqual, true, true},
    OperatorWord{"GT", Comparison::kGreater, true, false},
    OperatorWord{">", Comparison::kGreater, true, false},
    OperatorWord{"GE", Comparison::kGreaterOrEqual, true, false},
    OperatorWord{">=", Comparison::kGreaterOrEqual, true, false},
    OperatorWord{"LT", Comparison::kLess, true, false},
    OperatorWord{"<", Comparison::kLess, true, false},
    OperatorWord{"LE", Comparison::kLessOrEqual, true, false},
    OperatorWord{"<=", Comparison::kLessOrEqual, true, false},
    OperatorWord{"EI", Comparison::kEqualIgnoringCase, false, true},
    OperatorWord{"NI", Comparison::kNotEqualIgnoringCase, false, true},
};

// The operator that the whole word names, for numbers or for texts.
const OperatorWord* FindOperator(std::string_view word, bool numbers) {
  for (const OperatorWord& op : kOperators) {
    if ((numbers ? op.numbers : op.texts) && EqualsIgnoreCase(word, op.word)) {
      return &op;
    }
  }
  return nullptr;
}

bool CompareNumbers(Comparison comparison, int32_t left, int32_t right) {
  switch (comparison) {
    case Comparison::kEqual: return left == right;
    case Comparison::kNotEqual: return left != right;
    case Comparison::kGreater: return left > right;
    case Comparison::kGreaterOrEqual: return left >= right;
    case Comparison::kLess: return left < right;
    case Comparison::kLessOrEqual: return left <= right;
    default: return false;
  }
}

bool CompareTexts(Comparison comparison, std::string_view left,
                  std::string_view right) {
  switch (comparison) {
    case Comparison::kEqual: return left == right;
    case Comparison::kNotEqual: return left != right;
    case Comparison::kEqualIgnoringCase: return EqualsIgnoreCase(left, right);
    case Comparison::kNotEqualIgnoringCase:
      return !EqualsIgnoreCase(left, right);
    default: return false;
  }
}

// An IF line read: whether the condition holds, and which argument the nested
// command begins at.
struct Condition {
  bool holds = false;
  int nested = 0;
};

std::string_view Text(Machine& machine, const Statement& statement, int i) {
  return machine.atoms.Name(statement.Atom(i));
}

bool IsWord(Machine& machine, const Statement& statement, int i,
            std::string_view word) {
  return statement.Is(i, ArgumentKind::kBareWord) &&
         EqualsIgnoreCase(Text(machine, statement, i), word);
}

// The argument after an operator's right side, skipping a THEN.
int AfterComparison(Machine& machine, const Statement& statement) {
  return IsWord(machine, statement, 3, "THEN") ? 4 : 3;
}

// If [number] [operator number] {THEN} [command]
ResultCode NumberCondition(Machine& machine, const Statement& statement,
                           Condition* condition) {
  if (!statement.Is(1, ArgumentKind::kBareWord)) return kInvalidParameter;
  int32_t left = statement.argValue[0];
  const OperatorWord* op = FindOperator(Text(machine, statement, 1), true);
  if (op == nullptr) {
    condition->holds = left != 0;
    condition->nested = IsWord(machine, statement, 1, "THEN") ? 2 : 1;
    return kSuccess;
  }
  if (!statement.IsNumber(2)) return kComparisonKind;
  condition->holds =
      CompareNumbers(op->comparison, left, statement.argValue[2]);
  condition->nested = AfterComparison(machine, statement);
  return kSuccess;
}

// If [text] [operator text] {THEN} [command]
ResultCode TextCondition(Machine& machine, const Statement& statement,
                         Condition* condition) {
  std::string_view left = Text(machine, statement, 0);
  const OperatorWord* op =
      statement.Is(1, ArgumentKind::kBareWord)
          ? FindOperator(Text(machine, statement, 1), false)
          : nullptr;
  if (op == nullptr) {
    condition->holds = !left.empty();
    condition->nested = IsWord(machine, statement, 1, "THEN") ? 2 : 1;
    return kSuccess;
  }
  if (!statement.Is(2, ArgumentKind::kString)) return kComparisonKind;
  condition->holds =
      CompareTexts(op->comparison, left, Text(machine, statement, 2));
  condition->nested = AfterComparison(machine, statement);
  return kSuccess;
}

// Parses the nested command out of the IF line itself, from where it begins,
// so that its positions stay offsets into the whole line and a nested IF can
// do the same again.
ResultCode RunNestedCommand(Machine& machine, Statement& statement,
                            int nested) {
  int pos = nested < statement.argCount ? statement.argPos[nested] : kEndOfLine;
  const int index = machine.runner.nextLine - 1;
  // The re-parse overwrites the arguments; theirs are released first so the
  // runner releases only what the nested command holds.
  ReleaseArguments(machine, statement);
  statement.argCount = 0;
  statement.command = 0;
  ResultCode parsed =
      machine.compiled ? machine.compiled->Line(index).ParseStatement(
                             machine, pos, &statement)
                       : ParseStatement(machine, ReadScriptLine(machine, index),
                                        pos, &statement);
  if (parsed == kSuccess) return DispatchCommand(machine, statement);
  // An assignment was performed, or the rest is a comment: nothing to run.
  if (parsed == kAssignmentDone || parsed == kSkippedLine) return kSuccess;
  machine.runner.nested_parse_failed = true;
  return parsed;
}

}  // namespace

ResultCode IfCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 3) return kMissingParameter;
  Condition condition;
  ResultCode code;
  if (statement.IsNumber(0)) {
    code = NumberCondition(machine, statement, &condition);
  } else if (statement.Is(0, ArgumentKind::kString)) {
    code = TextCondition(machine, statement, &condition);
  } else {
    code = kInvalidParameter;
  }
  if (code != kSuccess || !condition.holds) return code;
  return RunNestedCommand(machine, statement, condition.nested);
}

}  // namespace brisquel
