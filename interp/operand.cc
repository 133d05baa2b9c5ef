// ReadOperand: one operand of a numeric expression, with an optional minus:
// a decimal literal, an integer or long variable or element, or a numeric
// keyword.
#include <cstdint>
#include <string>

#include "interp/expression_pieces.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/numeric_keywords.h"
#include "interp/result_code.h"
#include "interp/scanner.h"

namespace brisquel {

namespace {

int ReadVariable(Machine& machine, std::string_view line, int pos,
                 int32_t* value, int* width) {
  VariableRef ref;
  const int result = ParseVariableRef(machine, line, pos, &ref);
  if (result > kEndOfLine) return result;
  switch (ref.type) {
    case var_type::kInteger:
    case var_type::kIntegerElement:
    case var_type::kLong:
    case var_type::kLongElement:
      *value = machine.vars.ReadNumber(ref.type, ref.index);
      return result;
    default:
      // String and handle variables are no operands.
      *value = 0;
      *width = 0;
      return kParameterError;
  }
}

int ReadKeyword(Machine& machine, std::string_view line, int pos,
                int32_t* value) {
  if (AtEnd(line, pos)) return kParameterError;
  const NumericKeyword* keyword = FindNumericKeyword(line.substr(pos));
  if (keyword == nullptr) return kParameterError;
  // Letters run on after the keyword (WIDTHS) are skipped.
  const int next =
      NextArgOffset(line, pos + static_cast<int>(keyword->name.size()));
  if (keyword->value != nullptr) {
    *value = keyword->value(machine);
    return next;
  }
  if (next == kEndOfLine) return kParameterError;
  std::string text;
  const int result = EvalString(machine, line, next, &text);
  if (result > kEndOfLine) return result;
  *value = keyword->of_text(machine, text);
  return result;
}

}  // namespace

// Digits read as value * 10 + digit, wrapping modulo 2^32 without complaint.
int ReadDecimalLiteral(std::string_view line, int pos, int32_t* value) {
  uint32_t number = 0;
  while (IsDigit(Peek(line, pos))) {
    number = number * 10 + static_cast<uint32_t>(line[pos] - '0');
    ++pos;
  }
  *value = static_cast<int32_t>(number);
  return NextArgOffset(line, pos);
}

int ReadOperand(Machine& machine, std::string_view line, int pos,
                int32_t* value, int* width) {
  line = LimitLine(line);
  bool negate = false;
  if (Peek(line, pos) == '-') {
    negate = true;
    pos = SkipSpaces(line, pos + 1);
    if (pos == kEndOfLine) return kParameterError;
  }
  const char c = Peek(line, pos);
  int32_t operand = 0;
  int result;
  if (c == '#' || c == '$' || c == '!' || c == '@') {
    result = ReadVariable(machine, line, pos, &operand, width);
  } else if (IsDigit(c)) {
    result = ReadDecimalLiteral(line, pos, &operand);
  } else {
    result = ReadKeyword(machine, line, pos, &operand);
  }
  if (result > kEndOfLine) return result;
  // Negation wraps too: -(-2147483648) stays -2147483648.
  if (negate) {
    operand = static_cast<int32_t>(0u - static_cast<uint32_t>(operand));
  }
  *value = operand;
  *width = WidthOf(operand);
  return result;
}

}  // namespace brisquel
