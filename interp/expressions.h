// The numeric and string evaluators and the operand reader. Each works on
// the line from `pos` and returns the next-argument offset, kEndOfLine, or a
// ResultCode of 257 or more.
#ifndef BRISQUEL_INTERP_EXPRESSIONS_H_
#define BRISQUEL_INTERP_EXPRESSIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace brisquel {

struct Machine;

// Width flags: whether a value fits a 16-bit signed number.
inline constexpr int kWidthShort = 128;
inline constexpr int kWidthLong = 129;

inline int WidthOf(int32_t value) {
  return value >= -32768 && value <= 32767 ? kWidthShort : kWidthLong;
}

// value and width are valid only when the result is 256 or less.
int EvalNumber(Machine& machine, std::string_view line, int pos, int32_t* value,
               int* width);
// One operand: literal, variable or numeric keyword, with an optional minus.
int ReadOperand(Machine& machine, std::string_view line, int pos,
                int32_t* value, int* width);
// On success `out` holds the text (at most 255 bytes, never a broken
// character); on failure it holds nothing usable.
int EvalString(Machine& machine, std::string_view line, int pos,
               std::string* out);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_EXPRESSIONS_H_
