// EvalNumber: operands joined by + - * / % in two levels of precedence, with
// parentheses, in 32-bit two's complement arithmetic.
#include <cstdint>

#include "interp/expression_pieces.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/result_code.h"
#include "interp/scanner.h"

namespace brisquel {

namespace {

// The operand or parenthesised sub-expression at `pos`.
int ReadFactor(Machine& machine, std::string_view line, int pos,
               int32_t* value) {
  int width = 0;
  if (Peek(line, pos) == '(') {
    return EvalNumber(machine, line, pos + 1, value, &width);
  }
  return ReadOperand(machine, line, pos, value, &width);
}

}  // namespace

// expression := term { (+|-) term }; term := factor { (*|/|%) factor };
// factor := ( expression [)] | operand. One left-to-right pass keeps a running
// sum and the product pending before the next additive operator.
int EvalNumber(Machine& machine, std::string_view line, int pos, int32_t* value,
               int* width) {
  line = LimitLine(line);
  int32_t sum = 0;
  int32_t product = 0;
  char pending = '+';  // the additive operator before the pending product
  char op = '+';       // the operator before the current operand
  int at = pos;
  char next;
  int result;
  while (true) {
    int32_t operand = 0;
    result = ReadFactor(machine, line, SkipSpaces(line, at), &operand);
    if (result > kEndOfLine) return result;
    next = result == kEndOfLine ? '\0' : Peek(line, result);
    if (IsAdditiveOperator(op)) {
      if (IsMultiplicativeOperator(next)) {
        pending = op;
        product = operand;
      } else {
        sum = ApplyOperator(op, sum, operand);
      }
    } else {
      if (operand == 0 && op != '*') {
        return op == '/' ? kDivideByZero : kRemainderByZero;
      }
      product = ApplyOperator(op, product, operand);
      if (!IsMultiplicativeOperator(next))
        sum = ApplyOperator(pending, sum, product);
    }
    if (!IsAdditiveOperator(next) && !IsMultiplicativeOperator(next)) break;
    if (result >= kMaxTextBytes) return kParameterError;
    op = next;
    at = result + 1;
  }
  *value = sum;
  *width = WidthOf(sum);
  if (next == '\0') return kEndOfLine;
  if (next == ',') return NextArgOffset(line, result);
  if (next == ')') return NextArgOffset(line, result + 1);
  return result;
}

}  // namespace brisquel
