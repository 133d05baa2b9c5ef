// The documented forms of trace records, read from the reference's trace
// chapter (docs/reference/trace.md), and whether a record has one of them.
//
// A form is the code span in the first cell of a row of a table whose first
// header cell is "Record". In it `<name>` stands for a value of the kind its
// name says (numbers, hexadecimal digits, free text), `"<name>"` for a text
// in trace quotes, and `a|b` for one of the words. A table whose first
// header cell is a code span `<name>` defines that placeholder as one of
// its rows' forms. Every test program checks each record made in it (see
// tests/test_main.cc); tests/trace_forms_test.cc checks the stored traces.
// Header-only, so that every test program can have it without a build
// change.
#ifndef BRISQUEL_TESTS_TRACE_FORMS_H_
#define BRISQUEL_TESTS_TRACE_FORMS_H_

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

// The cells of a Markdown table row; `\|` is a bar inside a cell.
inline std::vector<std::string> TableCells(std::string_view row) {
  std::vector<std::string> cells;
  std::string cell;
  size_t i = row.find('|');
  if (i == std::string_view::npos) return cells;
  for (++i; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// The text of the only code span of a cell, or "" when it has not exactly
// one.
inline std::string OnlyCodeSpan(std::string_view cell) {
  size_t open = cell.find('`');
  if (open == std::string_view::npos) return "";
  size_t close = cell.find('`', open + 1);
  if (close == std::string_view::npos) return "";
  if (cell.find('`', close + 1) != std::string_view::npos) return "";
  return std::string(cell.substr(open + 1, close - open - 1));
}

class TraceForms {
 public:
  // Reads the forms and placeholder tables of `file`, adding them to those
  // read before; false with `error` set when the file cannot be read or a
  // row is not one form.
  bool Read(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
      *error = "cannot read " + file.string();
      return false;
    }
    std::string line;
    std::string table;  // "Record", a placeholder's name, "-" or ""
    int number = 0;
    bool separator_next = false;
    while (std::getline(in, line)) {
      ++number;
      if (line.empty() || line[0] != '|') {
        table.clear();
        continue;
      }
      std::vector<std::string> cells = TableCells(line);
      if (table.empty()) {
        std::string first = cells.empty() ? "" : Trim(cells[0]);
        std::string code = OnlyCodeSpan(first);
        table = first == "Record"                        ? "Record"
                : code.size() > 2 && code.front() == '<' ? code
                                                         : "-";
        separator_next = true;
        continue;
      }
      if (separator_next) {
        separator_next = false;
        continue;
      }
      if (table == "-") continue;
      std::string form = cells.empty() ? "" : OnlyCodeSpan(cells[0]);
      if (form.empty()) {
        *error = file.string() + ":" + std::to_string(number) +
                 ": a row of a record table holds one form in a code span";
        return false;
      }
      if (table == "Record") {
        forms_[file.filename().string()].push_back(form);
      } else {
        placeholders_[table].push_back(form);
      }
    }
    return true;
  }

  // Makes the matchers of every form read; false with `error` set when a
  // form uses a placeholder that means nothing.
  bool Compile(std::string* error) {
    matchers_.clear();
    for (const auto& [file, forms] : forms_) {
      for (const std::string& form : forms) {
        Sequence tokens;
        if (!Tokens(form, 0, &tokens, error)) {
          *error = file + ": " + form + ": " + *error;
          return false;
        }
        matchers_.push_back({FamilyOf(form), std::move(tokens)});
      }
    }
    return true;
  }

  // The forms read from the file named `name` (its file name alone).
  std::vector<std::string> FormsOf(const std::string& name) const {
    auto found = forms_.find(name);
    return found == forms_.end() ? std::vector<std::string>() : found->second;
  }

  // Whether `record` ("<line>: <family> <what>") has a documented form.
  bool Documented(std::string_view record) const {
    size_t colon = record.find(": ");
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
      if (record[i] < '0' || record[i] > '9') return false;
    }
    const std::string_view what = record.substr(colon + 2);
    const std::string family = FamilyOf(what);
    for (const Matcher& matcher : matchers_) {
      if (matcher.family != family) continue;
      const Frame whole{&matcher.tokens, 0, nullptr};
      if (Matches(whole, what, 0)) return true;
    }
    return false;
  }

 private:
  // A value of a form: a literal text, one of several token sequences, or
  // a value whose length the record decides.
  enum class Kind {
    kLiteral,
    kOneOf,
    kNumber,
    kHex,
    kLetters,
    kButtons,
    kNonSpace,
    kFreeText,
    kQuoted
  };
  struct Token;
  using Sequence = std::vector<Token>;
  struct Token {
    Kind kind;
    std::string text;                    // kLiteral
    std::vector<Sequence> alternatives;  // kOneOf
  };
  struct Matcher {
    std::string family;
    Sequence tokens;
  };
  // Where matching goes on: a token of a sequence, and what follows that
  // sequence once it is done.
  struct Frame {
    const Sequence* tokens;
    size_t index;
    const Frame* then;
  };

  static std::string Trim(std::string text) {
    size_t start = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    return start == std::string::npos ? ""
                                      : text.substr(start, end - start + 1);
  }

  static std::string FamilyOf(std::string_view what) {
    return std::string(what.substr(0, what.find(' ')));
  }

  static bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_' || c == '-';
  }

  // The longest run at `pos` that a token of a variable length may take.
  static size_t LongestRun(Kind kind, std::string_view s, size_t pos) {
    auto run = [&](auto accepts) {
      size_t end = pos;
      while (end < s.size() && accepts(s[end])) ++end;
      return end - pos;
    };
    switch (kind) {
      case Kind::kNumber: {
        size_t sign = pos < s.size() && (s[pos] == '-' || s[pos] == '+');
        size_t digits = run([&](char c) { return c >= '0' && c <= '9'; });
        if (sign) {
          size_t after = pos + 1;
          size_t count = 0;
          while (after + count < s.size() && s[after + count] >= '0' &&
                 s[after + count] <= '9') {
            ++count;
          }
          return count == 0 ? 0 : count + 1;
        }
        return digits;
      }
      case Kind::kHex:
        return run([](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                 (c >= 'A' && c <= 'F');
        });
      case Kind::kLetters:
        return run([](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
      case Kind::kButtons:
        return run([](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/';
        });
      case Kind::kNonSpace: return run([](char c) { return c != ' '; });
      default: return 0;
    }
  }

  // The end of the trace-quoted text at `pos`, or npos when there is none.
  static size_t QuotedEnd(std::string_view s, size_t pos) {
    if (pos >= s.size() || s[pos] != '"') return std::string_view::npos;
    for (size_t i = pos + 1; i < s.size(); ++i) {
      if (s[i] == '\\') {
        ++i;
      } else if (s[i] == '"') {
        return i + 1;
      }
    }
    return std::string_view::npos;
  }

  // Backtracking over the lengths the values may have; records are short
  // but for their quoted texts, whose end is found directly.
  static bool Matches(const Frame& at, std::string_view s, size_t pos) {
    if (at.index == at.tokens->size()) {
      if (at.then == nullptr) return pos == s.size();
      return Matches(*at.then, s, pos);
    }
    const Token& token = (*at.tokens)[at.index];
    const Frame next{at.tokens, at.index + 1, at.then};
    switch (token.kind) {
      case Kind::kLiteral:
        return s.substr(pos, token.text.size()) == token.text &&
               Matches(next, s, pos + token.text.size());
      case Kind::kQuoted: {
        size_t end = QuotedEnd(s, pos);
        return end != std::string_view::npos && Matches(next, s, end);
      }
      case Kind::kOneOf:
        for (const Sequence& alternative : token.alternatives) {
          const Frame inside{&alternative, 0, &next};
          if (Matches(inside, s, pos)) return true;
        }
        return false;
      case Kind::kFreeText:
        for (size_t end = s.size() + 1; end-- > pos;) {
          if (Matches(next, s, end)) return true;
        }
        return false;
      default: {
        // Values of some letters, longest first.
        size_t longest = LongestRun(token.kind, s, pos);
        for (size_t length = longest; length > 0; --length) {
          if (token.kind == Kind::kNumber && length == 1 &&
              (s[pos] == '-' || s[pos] == '+')) {
            break;
          }
          if (Matches(next, s, pos + length)) return true;
        }
        return false;
      }
    }
  }

  // The token of a value by its placeholder's name.
  bool PlaceholderToken(const std::string& name, int depth, Token* token,
                        std::string* error) const {
    static const std::set<std::string> kNumbers = {
        "h",   "owner", "client", "child",  "focus", "id",   "x",  "y",
        "dx",  "dy",    "width",  "height", "r",     "g",    "b",  "left",
        "top", "right", "bottom", "n",      "code",  "type", "ms", "pid"};
    static const std::set<std::string> kNames = {"interface", "method",
                                                 "property", "error", "event"};
    static const std::set<std::string> kFreeText = {
        "why", "reason", "arguments", "value", "result", "message"};
    if (kNumbers.count(name)) {
      token->kind = Kind::kNumber;
    } else if (name == "hh" || name == "hex") {
      token->kind = Kind::kHex;
    } else if (name == "buttons") {
      token->kind = Kind::kButtons;
    } else if (name == "button") {
      token->kind = Kind::kLetters;
    } else if (kNames.count(name)) {
      token->kind = Kind::kNonSpace;
    } else if (kFreeText.count(name)) {
      token->kind = Kind::kFreeText;
    } else if (auto defined = placeholders_.find("<" + name + ">");
               defined != placeholders_.end()) {
      token->kind = Kind::kOneOf;
      for (const std::string& form : defined->second) {
        Sequence inner;
        if (!Tokens(form, depth + 1, &inner, error)) return false;
        token->alternatives.push_back(std::move(inner));
      }
    } else {
      *error = "the placeholder <" + name + "> means nothing";
      return false;
    }
    return true;
  }

  static void AddLiteral(std::string text, Sequence* tokens) {
    if (!tokens->empty() && tokens->back().kind == Kind::kLiteral) {
      tokens->back().text += text;
    } else {
      tokens->push_back({Kind::kLiteral, std::move(text), {}});
    }
  }

  bool Tokens(const std::string& form, int depth, Sequence* tokens,
              std::string* error) const {
    if (depth > 4) {
      *error = "placeholders defined in a circle";
      return false;
    }
    for (size_t i = 0; i < form.size();) {
      const char c = form[i];
      if (c == '"') {
        size_t close = form.find('"', i + 1);
        std::string inside =
            close == std::string::npos ? "" : form.substr(i + 1, close - i - 1);
        if (inside.size() > 2 && inside.front() == '<' &&
            inside.back() == '>') {
          tokens->push_back({Kind::kQuoted, "", {}});
          i = close + 1;
        } else {
          AddLiteral("\"", tokens);
          ++i;
        }
      } else if (c == '<') {
        size_t close = form.find('>', i);
        if (close == std::string::npos) {
          *error = "a < without its >";
          return false;
        }
        Token token{Kind::kLiteral, "", {}};
        if (!PlaceholderToken(form.substr(i + 1, close - i - 1), depth, &token,
                              error)) {
          return false;
        }
        tokens->push_back(std::move(token));
        i = close + 1;
      } else if (IsWordChar(c)) {
        // A word, or words with bars between them: one of them.
        std::vector<std::string> words(1);
        while (i < form.size() &&
               (IsWordChar(form[i]) || (form[i] == '|' && i + 1 < form.size() &&
                                        IsWordChar(form[i + 1])))) {
          if (form[i] == '|') {
            words.emplace_back();
          } else {
            words.back() += form[i];
          }
          ++i;
        }
        if (words.size() == 1) {
          AddLiteral(words[0], tokens);
        } else {
          Token one_of{Kind::kOneOf, "", {}};
          for (const std::string& word : words) {
            one_of.alternatives.push_back({{Kind::kLiteral, word, {}}});
          }
          tokens->push_back(std::move(one_of));
        }
      } else {
        AddLiteral(std::string(1, c), tokens);
        ++i;
      }
    }
    return true;
  }

  std::map<std::string, std::vector<std::string>> forms_;  // by file name
  std::map<std::string, std::vector<std::string>> placeholders_;
  std::vector<Matcher> matchers_;
};

// The forms of the reference's trace chapter, read once.
inline const TraceForms& DocumentedTraceForms(const std::string& source_dir,
                                              std::string* error) {
  static TraceForms forms;
  static std::string load_error;
  static std::once_flag once;
  std::call_once(once, [&] {
    const std::filesystem::path root(source_dir);
    if (forms.Read(root / "docs" / "reference" / "trace.md", &load_error)) {
      forms.Compile(&load_error);
    }
  });
  *error = load_error;
  return forms;
}

}  // namespace brisquel

#endif  // BRISQUEL_TESTS_TRACE_FORMS_H_
