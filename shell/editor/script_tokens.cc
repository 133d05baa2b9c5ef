// Script line tokens for colouring. The line forms, the command match and the
// keyword tables are the interpreter's; what is added here is only where one
// piece ends and the next begins.
#include "shell/editor/script_tokens.h"

#include <algorithm>

#include "base/text.h"
#include "commands/command_table.h"
#include "interp/numeric_keywords.h"
#include "interp/string_keywords.h"

namespace brisquel {
namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsPrefix(char c) {
  return c == '#' || c == '$' || c == '!' || c == '@';
}
bool IsSeparator(char c) {
  return c == ' ' || c == ',';
}

// Where a word stops: at a separator, a quote, a variable prefix or an
// operator. Digits and dots stay inside (Time2, notepad.exe).
bool EndsWord(char c) {
  static constexpr std::string_view kStops = " ,\t\"#$!@+-*/%&()[]=<>";
  return kStops.find(c) != std::string_view::npos;
}

int WordEnd(std::string_view line, int pos) {
  int n = static_cast<int>(line.size());
  while (pos < n && !EndsWord(line[pos])) ++pos;
  return pos;
}

// A bare word as the parser takes it: up to a space, comma or the end.
int BareWordEnd(std::string_view line, int pos) {
  int n = static_cast<int>(line.size());
  while (pos < n && !IsSeparator(line[pos])) ++pos;
  return pos;
}

int SkipBlanks(std::string_view line, int pos) {
  int n = static_cast<int>(line.size());
  while (pos < n && line[pos] == ' ') ++pos;
  return pos;
}

bool IsKeywordWord(std::string_view word) {
  return FindStringKeyword(word) != nullptr ||
         FindNumericKeyword(word) != nullptr;
}

class LineTokenizer {
 public:
  explicit LineTokenizer(std::string_view line)
      : line_(line), n_(static_cast<int>(line.size())) {}

  std::vector<ScriptToken> Run() {
    int pos = SkipLeadingWhitespace();
    Statement(pos);
    std::sort(tokens_.begin(), tokens_.end(),
              [](const ScriptToken& a, const ScriptToken& b) {
                return a.start < b.start;
              });
    return std::move(tokens_);
  }

 private:
  void Add(int start, int end, TokenKind kind, std::string note = {}) {
    if (end > start) tokens_.push_back({start, end - start, kind, note});
  }

  // The parser skips spaces only: a tab in the indent makes the line an
  // unknown command. It is shown as a problem, and the rest is coloured as
  // if it were a space, so that the line reads as it was meant.
  int SkipLeadingWhitespace() {
    int pos = 0;
    while (pos < n_ && (line_[pos] == ' ' || line_[pos] == '\t')) ++pos;
    auto tab = line_.substr(0, pos).find('\t');
    if (tab != std::string_view::npos && pos < n_) {
      Add(0, pos, TokenKind::kProblem,
          "A tab does not count as a space: indent with spaces, or this "
          "line is an unknown command.");
      spaced_.assign(line_);
      std::replace(spaced_.begin(), spaced_.begin() + pos, '\t', ' ');
      line_ = spaced_;
    }
    return pos;
  }

  void Statement(int pos) {
    if (pos >= n_) return;
    char c = line_[pos];
    if (c == ';') return Add(pos, n_, TokenKind::kComment);
    if (c == ':') return Add(pos, n_, TokenKind::kLabel);
    if (IsPrefix(c) && StartsAssignment(pos)) return Arguments(pos);
    Command(pos);
  }

  // ParseStatement takes a line for an assignment when a prefix is followed
  // (after spaces) by a letter, a bracket or nothing.
  bool StartsAssignment(int pos) const {
    int after = SkipBlanks(line_, pos + 1);
    return after >= n_ || IsLetter(line_[after]) || line_[after] == '[';
  }

  void Command(int pos) {
    int number = Commands().MatchKeyword(line_.substr(pos));
    if (number == 0) {
      int end = BareWordEnd(line_, pos);
      Add(pos, end, TokenKind::kProblem, "Unknown command.");
      return Arguments(end);
    }
    int end = pos + static_cast<int>(Commands().Command(number).keyword.size());
    Add(pos, end, TokenKind::kCommand);
    static const int kGoto = CommandNumber("GOTO");
    static const int kOnErr = CommandNumber("ONERR");
    if (number == kGoto || number == kOnErr) {
      return LabelArgument(end);
    }
    static const int kIf = CommandNumber("IF");
    if (number == kIf) return IfArguments(end);
    Arguments(end);
  }

  void LabelArgument(int pos) {
    pos = SkipSeparators(pos);
    if (pos >= n_) return;
    char c = line_[pos];
    if (c == '"' || IsPrefix(c) || IsDigit(c) || c == '-' || c == '(') {
      return Arguments(pos);
    }
    int end = BareWordEnd(line_, pos);
    std::string_view word = line_.substr(pos, end - pos);
    if (IsKeywordWord(word)) {
      // The parser reads it as that keyword, so no label is looked up.
      Add(pos, end, TokenKind::kProblem,
          "A label whose name begins like a keyword cannot be jumped to: "
          "rename the label.");
    } else {
      Add(pos, end, TokenKind::kLabel);
    }
    Arguments(end);
  }

  // The command an If runs starts after THEN, or else at the first later
  // word that is a command keyword and no keyword of an expression; the
  // condition before it is coloured as arguments.
  void IfArguments(int pos) {
    bool first = true;
    bool after_then = false;
    while ((pos = SkipSeparators(pos)) < n_) {
      if (!first && IsLetter(line_[pos])) {
        int end = WordEnd(line_, pos);
        std::string_view word = line_.substr(pos, end - pos);
        if ((after_then || !IsKeywordWord(word)) &&
            Commands().MatchKeyword(line_.substr(pos)) != 0) {
          return Command(pos);
        }
        after_then = EqualsIgnoreCase(word, "THEN");
      }
      if (!first && IsPrefix(line_[pos]) && AssignmentFollows(pos)) {
        return Arguments(pos);
      }
      pos = Argument(pos);
      first = false;
    }
  }

  // `If #A > 1 #B = 0`: a variable followed by `=` begins the nested
  // assignment. (As an operand of the condition it would be followed by an
  // operator word first.)
  bool AssignmentFollows(int pos) const {
    int end = VariableEnd(pos);
    end = SkipBlanks(line_, end);
    return end < n_ && line_[end] == '=';
  }

  void Arguments(int pos) {
    while ((pos = SkipSeparators(pos)) < n_) pos = Argument(pos);
  }

  int SkipSeparators(int pos) const {
    while (pos < n_ && (IsSeparator(line_[pos]) || line_[pos] == '\t')) ++pos;
    return pos;
  }

  // Colours the piece at `pos` and returns where the next one begins.
  int Argument(int pos) {
    char c = line_[pos];
    if (c == '"') return Text(pos);
    if (c == '$' && pos + 1 < n_ &&
        (line_[pos + 1] == '#' || line_[pos + 1] == '!')) {
      return Variable(pos, pos + 1);
    }
    if (IsPrefix(c)) return Variable(pos, pos);
    if (IsDigit(c)) {
      int end = pos;
      while (end < n_ && IsDigit(line_[end])) ++end;
      Add(pos, end, TokenKind::kNumber);
      return end;
    }
    if (IsLetter(c)) {
      int end = WordEnd(line_, pos);
      if (IsKeywordWord(line_.substr(pos, end - pos))) {
        Add(pos, end, TokenKind::kKeyword);
      }
      return end;
    }
    return pos + 1;  // an operator or other mark
  }

  // A literal runs to the next quote that is not doubled, or to the end.
  int Text(int pos) {
    int end = pos + 1;
    while (end < n_) {
      if (line_[end] == '"') {
        if (end + 1 < n_ && line_[end + 1] == '"') {
          end += 2;
          continue;
        }
        ++end;
        break;
      }
      ++end;
    }
    Add(pos, end, TokenKind::kString);
    return end;
  }

  // `start` is where the token begins (at a `$` of `$#A`), `prefix` the
  // variable's own prefix.
  int Variable(int start, int prefix) {
    int after = SkipBlanks(line_, prefix + 1);
    if (after < n_ && line_[after] == '[') {
      Add(start, after + 1, TokenKind::kVariable);
      auto close = line_.find(']', after + 1);
      int inner_end = close == std::string_view::npos ? n_ : int(close);
      int pos = after + 1;
      while ((pos = SkipSeparators(pos)) < inner_end) {
        pos = std::min(Argument(pos), inner_end);
      }
      if (inner_end >= n_) return n_;
      Add(inner_end, inner_end + 1, TokenKind::kVariable);
      return inner_end + 1;
    }
    int end = after < n_ && IsLetter(line_[after]) ? WordEnd(line_, after)
                                                   : prefix + 1;
    Add(start, end, TokenKind::kVariable);
    return end;
  }

  int VariableEnd(int pos) const {
    int after = SkipBlanks(line_, pos + 1);
    if (after < n_ && line_[after] == '[') {
      auto close = line_.find(']', after);
      return close == std::string_view::npos ? n_ : int(close) + 1;
    }
    return after < n_ && IsLetter(line_[after]) ? WordEnd(line_, after)
                                                : pos + 1;
  }

  std::string_view line_;
  int n_;
  std::string spaced_;
  std::vector<ScriptToken> tokens_;
};

}  // namespace

std::vector<ScriptToken> TokenizeLine(std::string_view line) {
  return LineTokenizer(line).Run();
}

std::string_view TokenKeyword(std::string_view line, const ScriptToken& token) {
  std::string_view text = line.substr(token.start, token.length);
  if (token.kind == TokenKind::kCommand) {
    int number = Commands().MatchKeyword(line.substr(token.start));
    return number == 0 ? std::string_view()
                       : Commands().Command(number).keyword;
  }
  if (token.kind != TokenKind::kKeyword) return {};
  if (const StringKeyword* keyword = FindStringKeyword(text)) {
    return keyword->name;
  }
  if (const NumericKeyword* keyword = FindNumericKeyword(text)) {
    return keyword->name;
  }
  return {};
}

}  // namespace brisquel
