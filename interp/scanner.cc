// The scanners every reader of a script line shares: spaces, the step to the
// next argument, and variable references.
#include "interp/scanner.h"

#include <string_view>

#include "interp/expression_pieces.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

namespace {

// Besides the end of the line and digits, these end the rest of a word: the
// separators, the operators, the variable prefixes, brackets and the quote.
constexpr std::string_view kWordEnds = " ,!@#$+-*/%&])(\"";

bool EndsWord(char c) {
  return c == '\0' || IsDigit(c) || kWordEnds.find(c) != std::string_view::npos;
}

// `[` expression `]` at `pos` (the bracket). Returns the offset after the `]`,
// or a code; an index that cannot be read leaves `ref` without a type.
int ReadArrayIndex(Machine& machine, std::string_view line, int pos,
                   VariableRef* ref) {
  int32_t value = 0;
  int width = 0;
  const int result = EvalNumber(machine, line, pos + 1, &value, &width);
  if (result > kEndOfLine) {
    // Division by zero and the like count as no reference at all, as an
    // unreadable index does.
    *ref = VariableRef{};
    return 0;
  }
  ref->type |= var_type::kArrayFlag;
  ref->index = ArrayIndexOf(value);
  if (result == kEndOfLine) return kMissingBracket;
  int at = result;
  while (!AtEnd(line, at) && line[at] != ']') ++at;
  if (AtEnd(line, at)) return kMissingBracket;
  return at + 1;
}

}  // namespace

uint16_t VariablePrefixType(char c) {
  switch (c) {
    case '#': return var_type::kInteger;
    case '$': return var_type::kString;
    case '@': return var_type::kHandle;
    case '!': return var_type::kLong;
    default: return var_type::kNone;
  }
}

uint16_t ArrayIndexOf(int32_t value) {
  int32_t index = value % kArraySize;
  if (index < 0) index += kArraySize;
  return static_cast<uint16_t>(index);
}

int SkipSpaces(std::string_view line, int pos) {
  line = LimitLine(line);
  while (Peek(line, pos) == ' ') ++pos;
  return AtEnd(line, pos) ? kEndOfLine : pos;
}

int NextArgOffset(std::string_view line, int pos) {
  line = LimitLine(line);
  if (pos < 0) pos = 0;
  while (!EndsWord(Peek(line, pos))) ++pos;
  while (Peek(line, pos) == ' ' || Peek(line, pos) == ',') ++pos;
  return AtEnd(line, pos) ? kEndOfLine : pos;
}

int ParseVariableRef(Machine& machine, std::string_view line, int pos,
                     VariableRef* ref) {
  line = LimitLine(line);
  *ref = VariableRef{};
  const uint16_t type = VariablePrefixType(Peek(line, pos));
  if (type == var_type::kNone) return 0;
  const int at = SkipSpaces(line, pos + 1);
  ref->type = type;
  if (at == kEndOfLine) return kParameterError;
  const char c = line[at];
  if (c == '[') {
    const int after = ReadArrayIndex(machine, line, at, ref);
    if (after == 0 || after > kEndOfLine) return after;
    return NextArgOffset(line, after);
  }
  if (IsAsciiLetter(c)) {
    ref->index = static_cast<uint16_t>((c | 0x20) - 'a');
    return NextArgOffset(line, at);
  }
  *ref = VariableRef{};
  return 0;
}

}  // namespace brisquel
