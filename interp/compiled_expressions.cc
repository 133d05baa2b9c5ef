// Compiled variable references, operands and the two evaluators. Each
// Read/Eval/Append does what ParseVariableRef, ReadOperand, EvalNumber and
// AppendStringExpression do at the node's position; the comments there say
// why the rules are as they are.
#include <cstdint>
#include <string>

#include "interp/compiled_nodes.h"
#include "interp/expression_pieces.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"

namespace brisquel::compiled {

// ---------------------------------------------------------------- variables

VariableNode::VariableNode(std::string_view text, int pos) {
  // Without a prefix character the node keeps its default members and describes no variable.
  const uint16_t type = VariablePrefixType(Peek(text, pos));
  if (type == var_type::kNone) return;
  // Spaces may stand between the prefix and the name. If the line ends there, the type is still
  // recorded but the result is an error, so a caller has to look at both.
  const int at = SkipSpaces(text, pos + 1);
  if (at == kEndOfLine) {
    ref_ = VariableRef{type, 0};
    result_ = kParameterError;
    return;
  }
  const char c = text[at];
  // The index is an expression whose value is known only at run time, so just the array type and
  // the place where the index begins are kept. Read does the rest.
  if (c == '[') {
    array_ = true;
    ref_.type = type | var_type::kArrayFlag;
    index_pos_ = at + 1;
  } else if (IsAsciiLetter(c)) {
    // The name is one letter in either case, turned into an index from 0 to 25: both "#c" and "#C"
    // give 2.
    ref_ = VariableRef{type, static_cast<uint16_t>((c | 0x20) - 'a')};
    result_ = NextArgOffset(text, at);
  }
}

// A scalar is answered from what the constructor stored. An array element evaluates its index anew
// on each call, because the variables in it may have changed.
int VariableNode::Read(Evaluation& ev, VariableRef* ref) {
  if (!array_) {
    *ref = ref_;
    return result_;
  }
  int32_t value = 0;
  int width = 0;
  const int end = index_.At(ev.pool, index_pos_)->Eval(ev, &value, &width);
  if (end > kEndOfLine) {
    *ref = VariableRef{};
    // A failed index is reported through the empty reference and not through the result: 0 is not
    // above kEndOfLine and so does not count as an error. Callers must therefore test the type as
    // well, as OperandNode::Read, StringNode::AppendForm and StatementNode::Parse do.
    return 0;
  }
  *ref = VariableRef{ref_.type, ArrayIndexOf(value)};
  // The reference has already been filled in at this point, so a caller that looks at the type
  // alone still sees the variable.
  if (end == kEndOfLine) return kMissingBracket;
  if (end != index_end_) {
    // The line text does not change, so the place after the bracket depends only on where the
    // index ended. It is worked out again only when that end differs from the last one. Characters
    // between the end of the index and the bracket are skipped.
    index_end_ = end;
    int at = end;
    while (!AtEnd(ev.text, at) && ev.text[at] != ']') ++at;
    after_bracket_ =
        AtEnd(ev.text, at) ? kMissingBracket : NextArgOffset(ev.text, at + 1);
  }
  return after_bracket_;
}

// ---------------------------------------------------------------- operands

OperandNode::OperandNode(std::string_view text, int pos) {
  // The answer for each early return below that sets nothing else: the text here can never be read
  // as an operand.
  result_ = kParameterError;
  int at = pos;
  // The sign is only remembered here and applied in Read, since a variable or keyword has no value
  // yet. literal_ stays unsigned for the same path.
  if (Peek(text, at) == '-') {
    negate_ = true;
    at = SkipSpaces(text, at + 1);
    if (at == kEndOfLine) return;
  }
  at_ = at;
  const char c = Peek(text, at);
  if (c == '#' || c == '$' || c == '!' || c == '@') {
    // A temporary node, used only to sort the reference. An array element goes to variable_ at run
    // time; a scalar is settled here and needs no node of its own.
    const VariableNode variable(text, at);
    if (!variable.IsFixed()) {
      form_ = Form::kVariable;
      return;
    }
    // A scalar's type and place never change: only a number variable is
    // an operand.
    const VariableRef ref = variable.fixed_ref();
    result_ = variable.fixed_result();
    // An error from the reference itself is kept as it is. Past this point the only failure left
    // is a scalar of the wrong type, which gets kParameterError again.
    if (result_ > kEndOfLine) return;
    result_ = kParameterError;
    if (ref.type == var_type::kInteger) form_ = Form::kInteger;
    if (ref.type == var_type::kLong) form_ = Form::kLong;
    if (form_ == Form::kFails) return;
    // For the two scalar forms literal_ holds the variable's index, not a value. Read and simple()
    // both depend on this.
    literal_ = ref.index;
    result_ = variable.fixed_result();
    return;
  }
  if (IsDigit(c)) {
    form_ = Form::kLiteral;
    result_ = ReadDecimalLiteral(text, at, &literal_);
    return;
  }
  if (AtEnd(text, at)) return;
  // A keyword with a value function stands alone, and result_ is where the line goes on after it.
  // One that works on a text needs an argument, so it fails at the end of the line, and its
  // result_ is where that argument begins.
  keyword_ = FindNumericKeyword(text.substr(at));
  if (keyword_ == nullptr) return;
  const int next =
      NextArgOffset(text, at + static_cast<int>(keyword_->name.size()));
  if (keyword_->value != nullptr) {
    form_ = Form::kKeyword;
    result_ = next;
  } else if (next != kEndOfLine) {
    form_ = Form::kKeywordOfText;
    result_ = next;
  }
}

// Returns the offset where reading goes on, kEndOfLine, or an error code above kEndOfLine. The
// width comes from the final value, after the sign, and not from the type of the variable.
int OperandNode::Read(Evaluation& ev, int32_t* value, int* width) {
  int32_t operand = 0;
  int result = result_;
  switch (form_) {
    case Form::kFails: return result_;
    case Form::kVariable: {
      VariableRef ref;
      result = variable_.At(ev.pool, at_)->Read(ev, &ref);
      if (result > kEndOfLine) return result;
      // Text and handle elements are no operands and end in the default case. So does an index
      // that failed, which arrives as an empty reference with result 0.
      switch (ref.type) {
        case var_type::kInteger:
        case var_type::kIntegerElement:
        case var_type::kLong:
        case var_type::kLongElement:
          operand = ev.machine.vars.ReadNumber(ref.type, ref.index);
          break;
        default: *width = 0; return kParameterError;
      }
      break;
    }
    case Form::kInteger:
      operand = ev.machine.vars.ReadInteger(static_cast<uint16_t>(literal_));
      break;
    case Form::kLong:
      operand = ev.machine.vars.ReadLong(static_cast<uint16_t>(literal_));
      break;
    case Form::kLiteral: operand = literal_; break;
    case Form::kKeyword: operand = keyword_->value(ev.machine); break;
    case Form::kKeywordOfText:
      // Append adds to what is there, so the text of the previous evaluation has to go first.
      scratch_.clear();
      result = text_.At(ev.pool, result_)->Append(ev, &scratch_);
      if (result > kEndOfLine) return result;
      operand = keyword_->of_text(ev.machine, scratch_);
      break;
  }
  // Subtracting as unsigned makes the lowest value wrap to itself: negating -2147483648 gives
  // -2147483648 again, where a signed negation would be undefined.
  if (negate_) {
    operand = static_cast<int32_t>(0u - static_cast<uint32_t>(operand));
  }
  *value = operand;
  *width = WidthOf(operand);
  return result;
}

// These are the forms whose end is known from the text and whose value is one direct read. Plain
// keywords also end at a fixed place but need a call, so an expression with one takes the general
// way.
bool OperandNode::IsSimple() const {
  return form_ == Form::kLiteral || form_ == Form::kInteger ||
         form_ == Form::kLong;
}

// Call this only when IsSimple() holds: any form other than kLiteral and kInteger is taken for a
// long variable. It splits literal_ back into a value or a variable index.
OperandNode::Simple OperandNode::simple() const {
  Simple simple{Source::kLiteral, negate_, 0, literal_, result_};
  if (form_ != Form::kLiteral) {
    simple.source = form_ == Form::kInteger ? Source::kInteger : Source::kLong;
    simple.index = static_cast<uint16_t>(literal_);
    simple.literal = 0;
  }
  return simple;
}

// ---------------------------------------------------------------- numbers

NumberNode::NumberNode(std::string_view text, int pos) : pos_(pos) {
  // Only the first operand is judged, because nothing after it can save the expression. An opening
  // parenthesis is left undecided until run time. ArgumentNode::Read uses the answer to skip a
  // hopeless evaluation.
  const int first = SkipSpaces(text, pos);
  always_fails_ =
      Peek(text, first) != '(' && OperandNode(text, first).AlwaysFails();
  CompileSimple(text);
}

// The operands and operators of the expression, when every operand is
// simple: then where each one ends, and so the whole shape, follows from the
// text.
void NumberNode::CompileSimple(std::string_view text) {
  // The first operand counts as added to a sum of 0, so it needs no special case. "2+3*4" becomes
  // the terms (+ 2), (+ 3), (* 4).
  char op = '+';
  int at = pos_;
  while (true) {
    const int factor = SkipSpaces(text, at);
    if (Peek(text, factor) == '(') return;
    const OperandNode operand(text, factor);
    // Giving up leaves simple_ unset, and Eval then ignores the terms gathered so far.
    if (!operand.IsSimple()) return;
    const OperandNode::Simple simple = operand.simple();
    terms_.push_back({op, simple});
    const int result = simple.result;
    const char next = result == kEndOfLine ? '\0' : Peek(text, result);
    if (!IsAdditiveOperator(next) && !IsMultiplicativeOperator(next)) {
      // The expression ends at the first character that is no operator. A comma or a closing
      // parenthesis is stepped over, so the caller of a nested expression goes on behind the
      // parenthesis; anything else is left for the caller.
      simple_finish_ = next == '\0'  ? kEndOfLine
                       : next == ',' ? NextArgOffset(text, result)
                       : next == ')' ? NextArgOffset(text, result + 1)
                                     : result;
      simple_ = true;
      return;
    }
    // Too long to go on: left to the general reading, which says so.
    if (result >= kMaxTextBytes) return;
    op = next;
    at = result + 1;
  }
}

// Gives multiplication precedence with one product held back. For "2+3*4-1": sum becomes 2; 3 is
// followed by '*', so product is 3 and pending '+'; product becomes 12, and as '-' follows, sum
// becomes 14; then 13. Eval does the same arithmetic, so a change to one belongs in both.
int NumberNode::EvalSimple(Evaluation& ev, int32_t* value, int* width) const {
  const VariableStore& vars = ev.machine.vars;
  int32_t sum = 0;
  int32_t product = 0;
  char pending = '+';
  const size_t count = terms_.size();
  for (size_t k = 0; k < count; ++k) {
    const Term& term = terms_[k];
    const OperandNode::Simple& simple = term.operand;
    int32_t operand = simple.literal;
    if (simple.source == OperandNode::Source::kInteger) {
      operand = vars.ReadInteger(simple.index);
    } else if (simple.source == OperandNode::Source::kLong) {
      operand = vars.ReadLong(simple.index);
    }
    if (simple.negate) {
      operand = static_cast<int32_t>(0u - static_cast<uint32_t>(operand));
    }
    const char next = k + 1 < count ? terms_[k + 1].op : '\0';
    if (IsAdditiveOperator(term.op)) {
      if (IsMultiplicativeOperator(next)) {
        pending = term.op;
        product = operand;
      } else {
        sum = ApplyOperator(term.op, sum, operand);
      }
    } else {
      // Checked before ApplyOperator, which would otherwise divide by zero. value and width are
      // left untouched on this return.
      if (operand == 0 && term.op != '*') {
        return term.op == '/' ? kDivideByZero : kRemainderByZero;
      }
      product = ApplyOperator(term.op, product, operand);
      if (!IsMultiplicativeOperator(next)) {
        sum = ApplyOperator(pending, sum, product);
      }
    }
  }
  *value = sum;
  *width = WidthOf(sum);
  return simple_finish_;
}

// Keeps what is known about the k-th factor between evaluations. k may be at most steps_.size(),
// so steps are asked for in order from 0. A factor can start elsewhere than last time, since an
// earlier operand may end at another offset; end is then set to -1, which matches no result and
// forces Eval to look again.
NumberNode::Step& NumberNode::StepAt(size_t k, int at, std::string_view text) {
  if (k == steps_.size()) steps_.emplace_back();
  Step& step = steps_[k];
  if (step.at != at) {
    step.at = at;
    step.factor = SkipSpaces(text, at);
    step.parenthesised = Peek(text, step.factor) == '(';
    step.end = -1;
  }
  return step;
}

int NumberNode::Eval(Evaluation& ev, int32_t* value, int* width) {
  if (simple_) return EvalSimple(ev, value, width);
  int32_t sum = 0;
  int32_t product = 0;
  char pending = '+';
  char op = '+';
  int at = pos_;
  Step* step = nullptr;
  for (size_t k = 0;; ++k) {
    step = &StepAt(k, at, ev.text);
    int32_t operand = 0;
    int operand_width = 0;
    // The factor's own evaluation never reaches this node, so `step` stays
    // where it is.
    const int result = step->parenthesised
                           ? step->inner.At(ev.pool, step->factor + 1)
                                 ->Eval(ev, &operand, &operand_width)
                           : step->operand.At(ev.pool, step->factor)
                                 ->Read(ev, &operand, &operand_width);
    if (result > kEndOfLine) return result;
    // The operator after the factor and the way out of the expression follow from its end, so they
    // are looked up only when the end has moved.
    if (result != step->end) {
      step->end = result;
      step->next = result == kEndOfLine ? '\0' : Peek(ev.text, result);
      step->finish = step->next == '\0'  ? kEndOfLine
                     : step->next == ',' ? NextArgOffset(ev.text, result)
                     : step->next == ')' ? NextArgOffset(ev.text, result + 1)
                                         : result;
    }
    const char next = step->next;
    if (IsAdditiveOperator(op)) {
      if (IsMultiplicativeOperator(next)) {
        pending = op;
        product = operand;
      } else {
        sum = ApplyOperator(op, sum, operand);
      }
    } else {
      if (operand == 0 && op != '*') {
        return op == '/' ? kDivideByZero : kRemainderByZero;
      }
      product = ApplyOperator(op, product, operand);
      if (!IsMultiplicativeOperator(next)) {
        sum = ApplyOperator(pending, sum, product);
      }
    }
    if (!IsAdditiveOperator(next) && !IsMultiplicativeOperator(next)) break;
    if (result >= kMaxTextBytes) return kParameterError;
    op = next;
    at = result + 1;
  }
  *value = sum;
  *width = WidthOf(sum);
  // The loop leaves through the factor that no operator follows, and its finish is the end of the
  // whole expression.
  return step->finish;
}

// ---------------------------------------------------------------- texts

StringNode::StringNode(std::string_view text, int pos) : pos_(pos) {
  result_ = kParameterError;
  const char c = Peek(text, pos);
  if (c == '"') {
    form_ = Form::kLiteral;
    // The quoted text is taken out once here; Append then only copies literal_. If the literal
    // cannot be read, result_ is the error that Append hands on.
    result_ = AppendQuotedLiteral(text, pos, &literal_);
    return;
  }
  if (c == '$') {
    // "$#" and "$!" turn a number variable into decimal text. The operand then begins one
    // character later, at pos_ + 1.
    const char after = Peek(text, pos + 1);
    form_ = after == '#' || after == '!' ? Form::kNumberText : Form::kVariable;
    return;
  }
  // None of these can begin a text, so no keyword is looked for and the node fails for good.
  if (c == '#' || c == '!' || c == '@' || IsDigit(c) || AtEnd(text, pos)) {
    return;
  }
  keyword_ = FindStringKeyword(text.substr(pos));
  if (keyword_ == nullptr) return;
  // For a keyword without arguments this is already the result of the whole call. For the others
  // it is where the first argument begins, and the end of the line there means failure.
  arguments_ =
      NextArgOffset(text, pos + static_cast<int>(keyword_->name.size()));
  if (keyword_->takes_arguments() && arguments_ == kEndOfLine) return;
  form_ = Form::kKeyword;
}

// Appends to out, which may already hold the left side of a join; base marks where this node's own
// text starts. After an error out may keep part of a text, so the caller has to drop it, as the
// join below and CompiledLine::EvalString do.
int StringNode::Append(Evaluation& ev, std::string* out) {
  const size_t base = out->size();
  const int result = AppendForm(ev, out);
  if (result > kEndOfLine) return result;
  CutTextValue(out, base);
  // What follows the text depends only on where it ended, so it is examined again only when that
  // offset changes. An '&' with nothing behind it counts as the end of the line.
  if (result != join_key_) {
    join_key_ = result;
    if (AtEnd(ev.text, result)) {
      join_ = Join::kEndOfLine;
    } else if (ev.text[result] != '&') {
      join_ = Join::kNone;
    } else {
      right_pos_ = SkipSpaces(ev.text, result + 1);
      join_ = right_pos_ == kEndOfLine ? Join::kEndOfLine : Join::kRight;
    }
  }
  switch (join_) {
    case Join::kEndOfLine: return kEndOfLine;
    case Join::kNone: return result;
    case Join::kRight: break;
  }
  const size_t left_end = out->size();
  // The right node handles further '&' signs itself, so a & b & c is built as a & (b & c), all in
  // the same buffer.
  int next = right_.At(ev.pool, right_pos_)->Append(ev, out);
  // A right side that is no text is not an error of the join. With "a" & #N the text stays "a" and
  // the result is the offset of '#', so the '&' is used up.
  if (next > kEndOfLine) {
    out->resize(left_end);
    next = right_pos_;
  }
  CutTextValue(out, base);
  return next;
}

int StringNode::AppendForm(Evaluation& ev, std::string* out) {
  switch (form_) {
    case Form::kFails: return result_;
    case Form::kLiteral: out->append(literal_); return result_;
    case Form::kNumberText: {
      int32_t value = 0;
      int width = 0;
      // Reads a single operand and not an expression: "$#A+1" takes #A and stops at the '+'.
      const int result =
          number_.At(ev.pool, pos_ + 1)->Read(ev, &value, &width);
      if (result > kEndOfLine) return result;
      AppendDecimal(value, out);
      return result;
    }
    case Form::kVariable: {
      VariableRef ref;
      const int result = variable_.At(ev.pool, pos_)->Read(ev, &ref);
      if (result > kEndOfLine) return result;
      // An array index that failed comes back with result 0 and no type, so the check of the
      // result alone would let it through.
      if (ref.type == var_type::kNone) return kParameterError;
      out->append(ev.machine.vars.ReadString(ref.type, ref.index));
      return result;
    }
    case Form::kKeyword: return AppendKeyword(ev, out);
  }
  return kParameterError;
}

// A text argument is appended straight to out, and the keyword's function receives base to find it
// there. Numbers go in a separate array with room for two, so numbers_after_text() must not exceed
// 2.
int StringNode::AppendKeyword(Evaluation& ev, std::string* out) {
  int32_t numbers[2] = {0, 0};
  const size_t base = out->size();
  int result = arguments_;
  int width = 0;
  switch (keyword_->arguments) {
    case KeywordArguments::kNone: break;
    case KeywordArguments::kNumber:
      result = keyword_numbers_[0]
                   .At(ev.pool, arguments_)
                   ->Eval(ev, &numbers[0], &width);
      // Any failure inside the number becomes kParameterError, so a division by zero here is not
      // reported as one. A lone text argument, below, passes its own error on.
      if (result > kEndOfLine) return kParameterError;
      break;
    case KeywordArguments::kText:
      result = keyword_text_.At(ev.pool, arguments_)->Append(ev, out);
      if (result > kEndOfLine) return result;
      break;
    case KeywordArguments::kTextAndNumber:
    case KeywordArguments::kTextAndNumbers:
      result = keyword_text_.At(ev.pool, arguments_)->Append(ev, out);
      // The test is >= because a number must still follow: a text that reaches the end of the line
      // is an error here.
      if (result >= kEndOfLine) return kParameterError;
      for (int k = 0; k < keyword_->numbers_after_text(); ++k) {
        if (result == kEndOfLine) return kParameterError;
        int32_t number = 0;
        result =
            keyword_numbers_[k].At(ev.pool, result)->Eval(ev, &number, &width);
        if (result > kEndOfLine) return kParameterError;
        // Numbers after a text are cut to 16 bits, so 65537 arrives as 1. The lone number of
        // kNumber keeps its 32 bits.
        numbers[k] = static_cast<int16_t>(number);
      }
      break;
  }
  if (!keyword_->append(ev.machine, out, base, numbers)) {
    return kParameterError;
  }
  return result;
}

}  // namespace brisquel::compiled
