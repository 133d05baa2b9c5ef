// The 27 numeric keywords that operands may name, in their fixed order.
#ifndef BRISQUEL_INTERP_NUMERIC_KEYWORDS_H_
#define BRISQUEL_INTERP_NUMERIC_KEYWORDS_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace brisquel {

struct Machine;

// Exactly one of the two functions is set: `of_text` for the keywords that
// take the string expression following them.
struct NumericKeyword {
  std::string_view name;  // upper case
  int32_t (*value)(Machine& machine);
  int32_t (*of_text)(Machine& machine, std::string_view text);
};

std::span<const NumericKeyword> NumericKeywords();

// The first keyword in table order that `text` begins with (any case), or
// nullptr.
const NumericKeyword* FindNumericKeyword(std::string_view text);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_NUMERIC_KEYWORDS_H_
