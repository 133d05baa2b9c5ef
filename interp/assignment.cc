/*
 * Carries out an assignment line by finding the equal sign, evaluating what follows and storing
 * the result in the target variable. The target's type, not the look of the expression, picks the
 * numeric or the text evaluator. The variable is written as the last step, after all checks, so a
 * failed line leaves it as it was.
 */
#include "interp/assignment.h"

#include <cstdint>

#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/statement.h"

namespace brisquel {

namespace {

ResultCode AssignNumber(Machine& machine, std::string_view line, int pos,
                        VariableRef target) {
  int32_t value = 0;
  int width = 0;
  const int result = EvalNumber(machine, line, pos, &value, &width);
  // Only codes above kEndOfLine are errors; any other result means a value was read.
  if (result > kEndOfLine) return result;
  // The array flag is masked off, so an array element meets the same limit as a plain variable.
  const bool integer =
      (target.type & ~var_type::kArrayFlag) == var_type::kInteger;
  // Only the final value must fit an integer variable.
  if (integer && width == kWidthLong) return kOverflow;
  machine.vars.WriteNumber(target.type, target.index, value);
  return kAssignmentDone;
}

ResultCode AssignText(Machine& machine, std::string_view line, int pos,
                      VariableRef target, std::string* scratch) {
  const int result = EvalString(machine, line, pos, scratch);
  if (result > kEndOfLine) return result;
  const Atom atom = machine.atoms.Add(*scratch);
  // Add gives 0 both for the empty text, which is a valid value, and for a failure; the scratch
  // text tells them apart.
  if (atom == 0 && !scratch->empty()) return kOutOfMemory;
  machine.vars.StoreAtom(target.type, target.index, atom);
  return kAssignmentDone;
}

}  // namespace

int FindEqualSign(std::string_view line, int pos) {
  for (; !AtEnd(line, pos); ++pos) {
    if (line[pos] == '=') return pos;
  }
  return -1;
}

// assignment := variable ... "=" expression; the expression is read by the
// evaluator of the variable's type and text after it is ignored.
ResultCode PerformAssignment(Machine& machine, std::string_view line, int start,
                             VariableRef target, std::string* scratch) {
  const int equal_sign = FindEqualSign(line, start);
  if (equal_sign < 0) return kExpectedEqualSign;
  const int value = SkipSpaces(line, equal_sign + 1);
  if (value == kEndOfLine) return kNotValidEquation;
  switch (target.type & ~var_type::kArrayFlag) {
    case var_type::kInteger:
    case var_type::kLong: return AssignNumber(machine, line, value, target);
    case var_type::kString:
      return AssignText(machine, line, value, target, scratch);
    default:
      // Only commands fill handle variables.
      return kParameterError;
  }
}

}  // namespace brisquel
