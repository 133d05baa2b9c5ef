// The 19 string keywords, in their fixed order, and the appending form of
// the string evaluator that the keywords taking a text recurse into.
#ifndef BRISQUEL_INTERP_STRING_KEYWORDS_H_
#define BRISQUEL_INTERP_STRING_KEYWORDS_H_

#include <span>
#include <string>
#include <string_view>

namespace brisquel {

struct Machine;

// `append` gets the offset of the keyword's first argument (kEndOfLine when
// the line ends after the keyword), appends the keyword's value to `out` and
// returns the offset after its arguments, kEndOfLine, or a code above 256.
struct StringKeyword {
  std::string_view name;  // upper case
  bool takes_arguments;
  int (*append)(Machine& machine, std::string_view line, int pos,
                std::string* out);
};

std::span<const StringKeyword> StringKeywords();

// The first keyword in table order that `text` begins with (any case), or
// nullptr.
const StringKeyword* FindStringKeyword(std::string_view text);

// Appends the value of the string expression at `pos`, joins included and
// cut at 255 bytes, to `out` after what it holds. Returns like EvalString; on
// failure `out` may hold a partial value past its old size.
int AppendStringExpression(Machine& machine, std::string_view line, int pos,
                           std::string* out);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_STRING_KEYWORDS_H_
