// EvalString: a quoted literal, a string variable, a number as text or a
// string keyword, optionally joined by & to a further string expression.
// Values are built in place at the end of one buffer, so joins and nested
// keywords need no buffers of their own.
#include <charconv>
#include <string>

#include "base/text.h"
#include "interp/expression_pieces.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/result_code.h"
#include "interp/scanner.h"
#include "interp/statement.h"
#include "interp/string_keywords.h"

namespace brisquel {

namespace {

// $#A, $![5]: the operand after the $ written as a signed decimal number.
int AppendNumberText(Machine& machine, std::string_view line, int pos,
                     std::string* out) {
  int32_t value = 0;
  int width = 0;
  const int result = ReadOperand(machine, line, pos + 1, &value, &width);
  if (result > kEndOfLine) return result;
  AppendDecimal(value, out);
  return result;
}

int AppendVariable(Machine& machine, std::string_view line, int pos,
                   std::string* out) {
  VariableRef ref;
  const int result = ParseVariableRef(machine, line, pos, &ref);
  if (result > kEndOfLine) return result;
  if (ref.type == var_type::kNone) return kParameterError;
  out->append(machine.vars.ReadString(ref.type, ref.index));
  return result;
}

// The arguments of `keyword` from `pos`, read by its shape and handed to
// it. A text that ends the line leaves the numbers after it missing; any
// missing or unreadable number, and a failing number of ANSI, gives 512.
int AppendKeywordValue(Machine& machine, const StringKeyword& keyword,
                       std::string_view line, int pos, std::string* out) {
  int32_t numbers[2] = {0, 0};
  const size_t base = out->size();
  int result = pos;
  int width = 0;
  switch (keyword.arguments) {
    case KeywordArguments::kNone: break;
    case KeywordArguments::kNumber:
      result = EvalNumber(machine, line, pos, &numbers[0], &width);
      if (result > kEndOfLine) return kParameterError;
      break;
    case KeywordArguments::kText:
      result = AppendStringExpression(machine, line, pos, out);
      if (result > kEndOfLine) return result;
      break;
    case KeywordArguments::kTextAndNumber:
    case KeywordArguments::kTextAndNumbers:
      result = AppendStringExpression(machine, line, pos, out);
      if (result >= kEndOfLine) return kParameterError;
      for (int k = 0; k < keyword.numbers_after_text(); ++k) {
        if (result == kEndOfLine) return kParameterError;
        int32_t value = 0;
        result = EvalNumber(machine, line, result, &value, &width);
        if (result > kEndOfLine) return kParameterError;
        numbers[k] = static_cast<int16_t>(value);
      }
      break;
  }
  if (!keyword.append(machine, out, base, numbers)) return kParameterError;
  return result;
}

int AppendKeyword(Machine& machine, std::string_view line, int pos,
                  std::string* out) {
  if (AtEnd(line, pos)) return kParameterError;
  const StringKeyword* keyword = FindStringKeyword(line.substr(pos));
  if (keyword == nullptr) return kParameterError;
  // Letters run on after the keyword (TIMESHEET) are skipped.
  const int arguments =
      NextArgOffset(line, pos + static_cast<int>(keyword->name.size()));
  if (keyword->takes_arguments() && arguments == kEndOfLine) {
    return kParameterError;
  }
  return AppendKeywordValue(machine, *keyword, line, arguments, out);
}

int AppendForm(Machine& machine, std::string_view line, int pos,
               std::string* out) {
  const char c = Peek(line, pos);
  if (c == '"') return AppendQuotedLiteral(line, pos, out);
  if (c == '$') {
    const char after = Peek(line, pos + 1);
    if (after == '#' || after == '!') {
      return AppendNumberText(machine, line, pos, out);
    }
    return AppendVariable(machine, line, pos, out);
  }
  if (c == '#' || c == '!' || c == '@' || IsDigit(c)) return kParameterError;
  return AppendKeyword(machine, line, pos, out);
}

// After a value that ended at `result`: `& expression` appends the right
// side, which takes every further join with it, so joins group from the
// right. A right side that is no string expression adds nothing and the
// expression ends where it began.
int AppendJoin(Machine& machine, std::string_view line, int result, size_t base,
               std::string* out) {
  if (AtEnd(line, result)) return kEndOfLine;
  if (line[result] != '&') return result;
  const int right = SkipSpaces(line, result + 1);
  // A trailing & joins nothing; the line ends there.
  if (right == kEndOfLine) return kEndOfLine;
  const size_t left_end = out->size();
  int next = AppendStringExpression(machine, line, right, out);
  if (next > kEndOfLine) {
    out->resize(left_end);
    next = right;
  }
  CutTextValue(out, base);
  return next;
}

}  // namespace

void CutLongTextValue(std::string* out, size_t base) {
  const std::string_view value(out->data() + base, out->size() - base);
  out->resize(base + CutUtf8(value, kMaxTextBytes).size());
}

// "..." with "" standing for one quote; an unclosed literal runs to the end
// of the line.
int AppendQuotedLiteral(std::string_view line, int pos, std::string* out) {
  int at = pos + 1;
  while (!AtEnd(line, at)) {
    if (line[at] == '"') {
      if (Peek(line, at + 1) != '"') return NextArgOffset(line, at + 1);
      ++at;
    }
    out->push_back(line[at]);
    ++at;
  }
  return kEndOfLine;
}

void AppendDecimal(int32_t value, std::string* out) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out->append(digits, written.ptr);
}

int AppendStringExpression(Machine& machine, std::string_view line, int pos,
                           std::string* out) {
  line = LimitLine(line);
  const size_t base = out->size();
  const int result = AppendForm(machine, line, pos, out);
  if (result > kEndOfLine) return result;
  CutTextValue(out, base);
  return AppendJoin(machine, line, result, base, out);
}

int EvalString(Machine& machine, std::string_view line, int pos,
               std::string* out) {
  out->clear();
  const int result = AppendStringExpression(machine, line, pos, out);
  if (result > kEndOfLine) out->clear();
  return result;
}

}  // namespace brisquel
