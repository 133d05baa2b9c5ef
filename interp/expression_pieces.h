// The pieces of the scanners and evaluators that depend on the text alone,
// shared by the plain parse and by compiled lines so that both read a line
// the same way.
#ifndef BRISQUEL_INTERP_EXPRESSION_PIECES_H_
#define BRISQUEL_INTERP_EXPRESSION_PIECES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interp/statement.h"

namespace brisquel {

// The VariableType a prefix character stands for (# $ @ !), else 0.
uint16_t VariablePrefixType(char c);
// An index expression's value brought into 0..999; a negative value counts
// back from the end of the array (-1 is element 999).
uint16_t ArrayIndexOf(int32_t value);

inline bool IsAdditiveOperator(char c) {
  return c == '+' || c == '-';
}
inline bool IsMultiplicativeOperator(char c) {
  return c == '*' || c == '/' || c == '%';
}

// `left op right` in 32-bit two's complement: sums, differences and
// products wrap modulo 2^32; division truncates towards zero and the
// remainder takes the dividend's sign. REQUIRES: no zero divisor.
inline int32_t ApplyOperator(char op, int32_t left, int32_t right) {
  const uint32_t a = static_cast<uint32_t>(left);
  const uint32_t b = static_cast<uint32_t>(right);
  switch (op) {
    case '+': return static_cast<int32_t>(a + b);
    case '-': return static_cast<int32_t>(a - b);
    case '*': return static_cast<int32_t>(a * b);
    // -2147483648 / -1 wraps to itself instead of trapping.
    case '/': return right == -1 ? static_cast<int32_t>(0u - a) : left / right;
    default: return right == -1 ? 0 : left % right;
  }
}

// The decimal literal at `pos`: its value (wrapping modulo 2^32) and the
// next-argument offset.
int ReadDecimalLiteral(std::string_view line, int pos, int32_t* value);

// The quoted literal at `pos` appended to `out`; returns the next-argument
// offset, or 256 when the literal runs to the end of the line.
int AppendQuotedLiteral(std::string_view line, int pos, std::string* out);
// `value` as a signed decimal number.
void AppendDecimal(int32_t value, std::string* out);
// Keeps the value from `base` on within 255 bytes, on a character boundary.
void CutLongTextValue(std::string* out, size_t base);
inline void CutTextValue(std::string* out, size_t base) {
  if (out->size() - base > kMaxTextBytes) CutLongTextValue(out, base);
}

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_EXPRESSION_PIECES_H_
