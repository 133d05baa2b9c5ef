// Splits one script line into the pieces the editor colours, read the way the
// interpreter reads them: the command keyword through the parser's own
// matcher, keywords through the evaluators' keyword tables.
#ifndef BRISQUEL_SHELL_EDITOR_SCRIPT_TOKENS_H_
#define BRISQUEL_SHELL_EDITOR_SCRIPT_TOKENS_H_

#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

enum class TokenKind {
  kCommand,   // the command keyword, also the one nested in an If
  kKeyword,   // a numeric or string keyword
  kVariable,  // #A !A $A @A, $#A, an array reference's prefix and brackets
  kString,    // a quoted text
  kNumber,    // a decimal literal
  kLabel,     // a label line, or the label a Goto or OnErr names
  kComment,
  kProblem,  // what the interpreter will not read as it looks
};

struct ScriptToken {
  int start = 0;
  int length = 0;
  TokenKind kind = TokenKind::kComment;
  // For kProblem: what is wrong, in a sentence.
  std::string note;

  bool operator==(const ScriptToken&) const = default;
};

// The tokens of `line` in order. Positions index `line`, which holds one
// character per position: callers put an ASCII letter in place of any other
// character (none of them means anything to the interpreter outside a text).
std::vector<ScriptToken> TokenizeLine(std::string_view line);

// The keyword, in upper case, that a kCommand or kKeyword token of `line`
// stands for; empty for any other token.
std::string_view TokenKeyword(std::string_view line, const ScriptToken& token);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_SCRIPT_TOKENS_H_
