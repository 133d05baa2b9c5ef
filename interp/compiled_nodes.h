// The parts a compiled line is made of. Each node stands for one reading
// routine started at one position of the line (ParseVariableRef at 5,
// EvalNumber at 9 ...) and keeps what that routine decides from the text
// alone; reading the node again evaluates only what depends on run-time
// state. Nodes reach the nodes they read next through links that remember
// the position they were last asked for, so a part that run-time state
// moves elsewhere is looked up (and compiled) at its new position.
//
// No routine reads itself again at the same position, directly or through
// others (every nested reading starts further on in the line), so a node is
// never evaluated while it is already being evaluated, and may keep its
// working buffers.
#ifndef BRISQUEL_INTERP_COMPILED_NODES_H_
#define BRISQUEL_INTERP_COMPILED_NODES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "interp/atom_table.h"
#include "interp/command_set.h"
#include "interp/numeric_keywords.h"
#include "interp/result_code.h"
#include "interp/scanner.h"
#include "interp/statement.h"
#include "interp/string_keywords.h"

namespace brisquel {

struct Machine;

namespace compiled {

enum class NodeKind : uint8_t {
  kVariable,
  kOperand,
  kNumber,
  kString,
  kArgument,
  kStatement,
};

class Node {
 public:
  virtual ~Node() = default;
};

// Owns every node of one line, one per kind and position, created when first
// asked for.
class NodePool {
 public:
  NodePool(std::string_view text, const CommandSet& commands)
      : text_(text), commands_(commands) {}
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  std::string_view text() const { return text_; }

  template <typename T>
  T* Get(int pos) {
    const uint32_t key =
        static_cast<uint32_t>(T::kKind) << 16 | static_cast<uint16_t>(pos);
    for (const Entry& entry : entries_) {
      if (entry.key == key) return static_cast<T*>(entry.node.get());
    }
    std::unique_ptr<T> node;
    if constexpr (std::is_constructible_v<T, std::string_view, int,
                                          const CommandSet&>) {
      node = std::make_unique<T>(text_, pos, commands_);
    } else {
      node = std::make_unique<T>(text_, pos);
    }
    T* made = node.get();
    entries_.push_back({key, std::move(node)});
    return made;
  }

 private:
  struct Entry {
    uint32_t key;
    std::unique_ptr<Node> node;
  };
  std::string_view text_;
  const CommandSet& commands_;
  std::vector<Entry> entries_;
};

// A reference to the node of kind T last asked for at some position.
template <typename T>
class Link {
 public:
  T* At(NodePool& pool, int pos) {
    if (pos != pos_) {
      node_ = pool.Get<T>(pos);
      pos_ = pos;
    }
    return node_;
  }

 private:
  int pos_ = -1;
  T* node_ = nullptr;
};

// What every evaluation needs beside the node.
struct Evaluation {
  Machine& machine;
  NodePool& pool;
  std::string_view text;
};

class NumberNode;
class StringNode;

// ParseVariableRef.
class VariableNode final : public Node {
 public:
  static constexpr NodeKind kKind = NodeKind::kVariable;
  VariableNode(std::string_view text, int pos);
  int Read(Evaluation& ev, VariableRef* ref);
  // No variable can ever be read here (result 0, no type).
  bool NeverAVariable() const {
    return !array_ && ref_.type == var_type::kNone;
  }
  // Whether Read gives the same reference and result every time, and what.
  bool IsFixed() const { return !array_; }
  VariableRef fixed_ref() const { return ref_; }
  int fixed_result() const { return result_; }

 private:
  bool array_ = false;
  VariableRef ref_;  // as read; for an element, the type with the flag
  int result_ = 0;   // of a plain variable
  int index_pos_ = 0;
  Link<NumberNode> index_;
  // The index expression's end last seen, and where the reference ends then.
  int index_end_ = -1;
  int after_bracket_ = 0;
};

// ReadOperand.
class OperandNode final : public Node {
 public:
  static constexpr NodeKind kKind = NodeKind::kOperand;
  OperandNode(std::string_view text, int pos);
  int Read(Evaluation& ev, int32_t* value, int* width);
  bool AlwaysFails() const { return form_ == Form::kFails; }

  // An operand read from the text alone or from one scalar variable, which
  // never fails: a number, #A, !A, optionally negated.
  enum class Source : uint8_t { kLiteral, kInteger, kLong };
  struct Simple {
    Source source;
    bool negate;
    uint16_t index;
    int32_t literal;
    int result;
  };
  bool IsSimple() const;
  Simple simple() const;

 private:
  enum class Form : uint8_t {
    kFails,
    kVariable,  // an array element
    kInteger,   // #A
    kLong,      // !A
    kLiteral,
    kKeyword,        // a numeric keyword with a value of its own
    kKeywordOfText,  // one that takes the text after it
  };
  Form form_ = Form::kFails;
  bool negate_ = false;
  int at_ = 0;      // where the operand begins, after a minus
  int result_ = 0;  // kFails: the code; kLiteral, kKeyword: the next offset
  int32_t literal_ = 0;
  const NumericKeyword* keyword_ = nullptr;
  Link<VariableNode> variable_;
  Link<StringNode> text_;
  std::string scratch_;
};

// EvalNumber.
class NumberNode final : public Node {
 public:
  static constexpr NodeKind kKind = NodeKind::kNumber;
  NumberNode(std::string_view text, int pos);
  int Eval(Evaluation& ev, int32_t* value, int* width);
  // Whether the expression fails here whatever the run-time state.
  bool AlwaysFails() const { return always_fails_; }

 private:
  // One operand or parenthesised factor and the operator after it.
  struct Step {
    int at = -1;  // where the scan for the factor starts
    int factor = 0;
    bool parenthesised = false;
    Link<OperandNode> operand;
    Link<NumberNode> inner;
    int end = -1;  // the factor's result last seen, and what follows it
    char next = '\0';
    int finish = 0;  // what the expression returns when it ends here
  };
  Step& StepAt(size_t k, int at, std::string_view text);

  // An expression of simple operands only: its operators and operands in
  // order, the first with '+', and what it returns.
  struct Term {
    char op;
    OperandNode::Simple operand;
  };
  void CompileSimple(std::string_view text);
  int EvalSimple(Evaluation& ev, int32_t* value, int* width) const;

  int pos_;
  bool always_fails_ = false;
  bool simple_ = false;
  std::vector<Term> terms_;
  int simple_finish_ = 0;
  std::vector<Step> steps_;
};

// AppendStringExpression.
class StringNode final : public Node {
 public:
  static constexpr NodeKind kKind = NodeKind::kString;
  StringNode(std::string_view text, int pos);
  int Append(Evaluation& ev, std::string* out);
  bool AlwaysFails() const { return form_ == Form::kFails; }

 private:
  enum class Form : uint8_t {
    kFails,
    kLiteral,
    kNumberText,  // $#A
    kVariable,
    kKeyword,
  };
  enum class Join : uint8_t { kNone, kEndOfLine, kRight };
  int AppendForm(Evaluation& ev, std::string* out);
  int AppendKeyword(Evaluation& ev, std::string* out);

  Form form_ = Form::kFails;
  int pos_;
  int result_ = 0;  // kFails: the code; kLiteral: the next offset
  std::string literal_;
  const StringKeyword* keyword_ = nullptr;
  int arguments_ = 0;
  Link<OperandNode> number_;
  Link<VariableNode> variable_;
  Link<StringNode> keyword_text_;
  std::array<Link<NumberNode>, 2> keyword_numbers_;
  // The form's result last seen, and the join that follows it.
  int join_key_ = -1;
  Join join_ = Join::kNone;
  int right_pos_ = 0;
  Link<StringNode> right_;
};

// One argument of ReadArguments, read into slot `j` of a Statement.
class ArgumentNode final : public Node {
 public:
  static constexpr NodeKind kKind = NodeKind::kArgument;
  ArgumentNode(std::string_view text, int pos);
  // Returns the next-argument offset, 256, or 517.
  int Read(Evaluation& ev, Statement* statement, int j, std::string* scratch);

 private:
  int pos_;
  std::string_view word_;  // the bare word, when it is read as one
  int word_next_ = 0;
  // The atoms the text and the word had last time, tried first.
  Atom text_atom_ = 0;
  Atom word_atom_ = 0;
  Link<VariableNode> variable_;
  Link<StringNode> text_;
  Link<NumberNode> number_;
};

// ParseStatement from one position: the whole line, or the statement
// nested in an IF.
class StatementNode final : public Node {
 public:
  static constexpr NodeKind kKind = NodeKind::kStatement;
  StatementNode(std::string_view text, int pos, const CommandSet& commands);
  ResultCode Parse(Evaluation& ev, Statement* statement, std::string* scratch);
  // The command number; 0 for anything but a command line.
  int command() const { return form_ == Form::kCommand ? command_ : 0; }

 private:
  enum class Form : uint8_t { kSkipped, kUnknown, kAssignment, kCommand };
  ResultCode Assign(Evaluation& ev, VariableRef target, std::string* scratch);

  Form form_ = Form::kSkipped;
  int start_ = 0;
  // Assignment: the code when the line has no usable '=', else where the
  // value begins.
  ResultCode assignment_error_ = 0;
  int value_ = 0;
  Link<VariableNode> target_;
  Link<NumberNode> number_;
  Link<StringNode> text_;
  // Command.
  int command_ = 0;
  uint8_t variant_ = 0;
  int first_ = 0;
  std::array<Link<ArgumentNode>, kMaxArguments> arguments_;
};

}  // namespace compiled
}  // namespace brisquel

#endif  // BRISQUEL_INTERP_COMPILED_NODES_H_
