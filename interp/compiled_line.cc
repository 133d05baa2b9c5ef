// Compiled statements and arguments: ParseStatement and ReadArguments from
// the compiled form of a line.
#include "interp/compiled_line.h"

#include "interp/assignment.h"
#include "interp/expression_pieces.h"
#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/parser.h"

namespace brisquel {

namespace compiled {

// ---------------------------------------------------------------- arguments

ArgumentNode::ArgumentNode(std::string_view text, int pos) : pos_(pos) {
  // The bare word runs to the next space or comma. It does not depend on any variable, so it is
  // settled here for the case that every other reading fails.
  int end = pos;
  while (!AtEnd(text, end) && text[end] != ' ' && text[end] != ',') ++end;
  word_ = text.substr(pos, end - pos);
  word_next_ = NextArgOffset(text, end);
}

// Tried as a text, then a number, then a handle variable, else a bare word.
int ArgumentNode::Read(Evaluation& ev, Statement* statement, int j,
                       std::string* scratch) {
  // The variable is looked up first and recorded whatever the argument turns out to be, so a
  // handler can find the variable behind a value.
  Machine& machine = ev.machine;
  VariableRef ref;
  const int ref_result = variable_.At(ev.pool, pos_)->Read(ev, &ref);
  // A reference may carry a type and still have failed, for example for lack of a closing bracket,
  // so both are tested. Otherwise both fields are set to kNoVariable, which also clears what an
  // earlier statement left there.
  const bool is_variable =
      ref.type != var_type::kNone && ref_result <= kEndOfLine;
  statement->argVarType[j] = is_variable ? ref.type : var_type::kNoVariable;
  statement->argVarIndex[j] = is_variable ? ref.index : var_type::kNoVariable;

  StringNode* text = text_.At(ev.pool, pos_);
  // AlwaysFails only saves the attempt; the attempt itself would end in the same place.
  if (!text->AlwaysFails()) {
    scratch->clear();
    const int result = text->Append(ev, scratch);
    if (result <= kEndOfLine) {
      const Atom atom = machine.atoms.Add(*scratch, &text_atom_);
      // Atom 0 is accepted for an empty text, so it means a failure only when there was something
      // to store.
      if (atom == 0 && !scratch->empty()) return kOutOfMemory;
      statement->argKind[j] = ArgumentKind::kString;
      statement->argValue[j] = atom;
      return result;
    }
  }
  NumberNode* number = number_.At(ev.pool, pos_);
  if (!number->AlwaysFails()) {
    int32_t value = 0;
    int width = 0;
    const int result = number->Eval(ev, &value, &width);
    // An error here is not reported but leads on to the next reading: "5/0" fails as a number and
    // ends up as the bare word 5/0.
    if (result <= kEndOfLine) {
      statement->argKind[j] = width == kWidthShort ? ArgumentKind::kShortNumber
                                                   : ArgumentKind::kLongNumber;
      statement->argValue[j] = value;
      return result;
    }
  }
  // Neither evaluator above accepts a handle variable on its own, so it gets this separate step.
  // The offset comes from the lookup at the top.
  if (is_variable &&
      (ref.type == var_type::kHandle || ref.type == var_type::kHandleElement)) {
    statement->argKind[j] = ArgumentKind::kHandle;
    statement->argValue[j] = machine.vars.ReadHandle(ref.type, ref.index);
    return ref_result;
  }
  const Atom atom = machine.atoms.Add(word_, &word_atom_);
  if (atom == 0 && !word_.empty()) return kOutOfMemory;
  statement->argKind[j] = ArgumentKind::kBareWord;
  statement->argValue[j] = atom;
  return word_next_;
}

// ---------------------------------------------------------------- statements

StatementNode::StatementNode(std::string_view text, int pos,
                             const CommandSet& commands) {
  // A blank line, or one starting with ';' or ':', leaves here with the form untouched, and Parse
  // answers kSkippedLine.
  start_ = SkipSpaces(text, pos);
  if (start_ == kEndOfLine || text[start_] == ';' || text[start_] == ':') {
    return;
  }
  form_ = Form::kUnknown;
  if (VariablePrefixType(text[start_]) != var_type::kNone) {
    // No keyword begins with a prefix, so a reference that can never be
    // read makes the line an unknown command.
    if (VariableNode(text, start_).NeverAVariable()) return;
    form_ = Form::kAssignment;
    // The error is stored and not raised, because Parse first has to read the target. If its index
    // fails, the answer is kUnknownCommand even when the equal sign is missing too.
    const int equal_sign = FindEqualSign(text, start_);
    if (equal_sign < 0) {
      assignment_error_ = kExpectedEqualSign;
      return;
    }
    value_ = SkipSpaces(text, equal_sign + 1);
    if (value_ == kEndOfLine) assignment_error_ = kNotValidEquation;
    return;
  }
  int keyword_end = 0;
  // Command numbers start at 1, which leaves 0 to mean that no keyword matched.
  command_ = commands.MatchAt(text, start_, &keyword_end);
  if (command_ == 0) return;
  variant_ = commands.Command(command_).variant;
  form_ = Form::kCommand;
  first_ = NextArgOffset(text, keyword_end);
}

// For a command, fills statement and returns kSuccess; an assignment is carried out at once and
// leaves only argCount changed. The statement is reused, so argCount is reset before anything can
// return.
ResultCode StatementNode::Parse(Evaluation& ev, Statement* statement,
                                std::string* scratch) {
  statement->argCount = 0;
  switch (form_) {
    case Form::kSkipped: return kSkippedLine;
    case Form::kUnknown: return kUnknownCommand;
    case Form::kAssignment: {
      // The target is read first: its index may fail, and then the line is
      // no assignment after all.
      VariableRef target;
      // The result is ignored on purpose of the type test below: a failed index shows as a
      // reference without a type.
      target_.At(ev.pool, start_)->Read(ev, &target);
      if (target.type == var_type::kNone) return kUnknownCommand;
      return Assign(ev, target, scratch);
    }
    case Form::kCommand: break;
  }
  statement->command = static_cast<uint16_t>(command_);
  statement->variant = variant_;
  int pos = first_;
  // The first missing argument gets kEndOfLine as its position; entries behind it keep their old
  // contents, so argCount decides what is valid. After an error it counts just the arguments read
  // before. Text beyond kMaxArguments arguments is not read, and the result is still kSuccess.
  for (int j = 0; j < kMaxArguments; ++j) {
    if (pos >= kEndOfLine || AtEnd(ev.text, pos)) {
      statement->argPos[j] = kEndOfLine;
      return kSuccess;
    }
    statement->argPos[j] = static_cast<uint16_t>(pos);
    pos = arguments_[j].At(ev.pool, pos)->Read(ev, statement, j, scratch);
    if (pos > kEndOfLine) return pos;
    ++statement->argCount;
  }
  return kSuccess;
}

ResultCode StatementNode::Assign(Evaluation& ev, VariableRef target,
                                 std::string* scratch) {
  if (assignment_error_ != 0) return assignment_error_;
  Machine& machine = ev.machine;
  // Without the array flag a scalar and an element of the same type share one case. The writes
  // below take the full type, which still tells them apart.
  switch (target.type & ~var_type::kArrayFlag) {
    case var_type::kInteger:
    case var_type::kLong: {
      int32_t value = 0;
      int width = 0;
      const int result = number_.At(ev.pool, value_)->Eval(ev, &value, &width);
      if (result > kEndOfLine) return result;
      const bool integer =
          (target.type & ~var_type::kArrayFlag) == var_type::kInteger;
      // Checked before the write, so the variable keeps its old value when the number is too wide
      // for it. A long variable takes either width.
      if (integer && width == kWidthLong) return kOverflow;
      machine.vars.WriteNumber(target.type, target.index, value);
      return kAssignmentDone;
    }
    case var_type::kString: {
      scratch->clear();
      const int result = text_.At(ev.pool, value_)->Append(ev, scratch);
      if (result > kEndOfLine) return result;
      const Atom atom = machine.atoms.Add(*scratch);
      if (atom == 0 && !scratch->empty()) return kOutOfMemory;
      machine.vars.StoreAtom(target.type, target.index, atom);
      return kAssignmentDone;
    }
    // Targets that are neither number nor text cannot be assigned by an equation.
    default: return kParameterError;
  }
}

}  // namespace compiled

// Each member uses the ones before it: pool_ needs text_, and whole_line_ needs pool_. Members are
// initialized in the order the class declares them, so that order must be kept. Offsets refer to
// the limited text, not to the argument.
CompiledLine::CompiledLine(std::string_view text, const CommandSet& commands)
    : text_(LimitLine(text)),
      keyword_(commands.MatchKeyword(text_)),
      pool_(text_, commands),
      whole_line_(pool_.Get<compiled::StatementNode>(0)) {}

// The statement at offset 0 is built with the line; other offsets go through nested_. The machine
// is passed in with each call, so variables are read at their current values.
ResultCode CompiledLine::ParseStatement(Machine& machine, int pos,
                                        Statement* statement) {
  compiled::Evaluation ev{machine, pool_, text_};
  compiled::StatementNode* node =
      pos == 0 ? whole_line_ : nested_.At(pool_, pos);
  return node->Parse(ev, statement, &scratch_);
}

int CompiledLine::EvalNumber(Machine& machine, int pos, int32_t* value,
                             int* width) {
  compiled::Evaluation ev{machine, pool_, text_};
  return pool_.Get<compiled::NumberNode>(pos)->Eval(ev, value, width);
}

// Reads one operand where EvalNumber reads a whole expression: at "2+3" this gives 2 and the
// offset of '+', while EvalNumber gives 5.
int CompiledLine::ReadOperand(Machine& machine, int pos, int32_t* value,
                              int* width) {
  compiled::Evaluation ev{machine, pool_, text_};
  return pool_.Get<compiled::OperandNode>(pos)->Read(ev, value, width);
}

int CompiledLine::EvalString(Machine& machine, int pos, std::string* out) {
  compiled::Evaluation ev{machine, pool_, text_};
  out->clear();
  const int result = pool_.Get<compiled::StringNode>(pos)->Append(ev, out);
  // Append may leave part of a text behind when it fails; clearing it means a caller gets either
  // the full text or an empty one.
  if (result > kEndOfLine) out->clear();
  return result;
}

}  // namespace brisquel
