// The 19 string keywords, in their fixed order, and the appending form of
// the string evaluator that the keywords taking a text recurse into.
#ifndef BRISQUEL_INTERP_STRING_KEYWORDS_H_
#define BRISQUEL_INTERP_STRING_KEYWORDS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brisquel {

struct Machine;

// What a keyword reads after its name. The readers of both the text and the
// compiled form of a line follow these shapes, so the keywords themselves
// never scan a line.
enum class KeywordArguments : uint8_t {
  kNone,
  kNumber,          // ANSI n
  kText,            // UPPERCASE text
  kTextAndNumber,   // LEFT text n
  kTextAndNumbers,  // MID text start count
};

// `append` adds the keyword's value to `out`. A keyword with a text
// argument finds it already in `out` from `base` on and reshapes it there;
// `numbers` holds the numbers read after it (those after a text as 16-bit
// values). Returns false when the keyword has no value here, which fails
// the expression with 512.
struct StringKeyword {
  std::string_view name;  // upper case
  KeywordArguments arguments;
  bool (*append)(Machine& machine, std::string* out, size_t base,
                 const int32_t* numbers);

  bool takes_arguments() const { return arguments != KeywordArguments::kNone; }
  // How many numbers follow the text, for the text shapes.
  int numbers_after_text() const {
    return arguments == KeywordArguments::kTextAndNumbers  ? 2
           : arguments == KeywordArguments::kTextAndNumber ? 1
                                                           : 0;
  }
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
