// A script line compiled once and then run as often as the script comes back
// to it.
#ifndef BRISQUEL_INTERP_COMPILED_LINE_H_
#define BRISQUEL_INTERP_COMPILED_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "interp/compiled_nodes.h"
#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// How the parser and the evaluators read most of a line depends on its text
// alone: which command it is, where each argument and operand begins and
// ends, which variable a reference names, which keyword a word is. A
// compiled line takes those decisions once, the first time it reads each
// part, and keeps them; running it again evaluates only what depends on
// run-time state (variables, keywords, an expression that fails), in the
// order the plain parse does. Where run-time state moves a part (a join
// whose right side fails ends a text early, so the next argument begins
// there), the part at its new place is compiled when first reached.
//
// Each entry does exactly what the function of the same name does on
// text(): the same result and Statement, the same effects in the same order.
class CompiledLine {
 public:
  // `text` as the runner reads a line; only its first 255 bytes count.
  CompiledLine(std::string_view text, const CommandSet& commands);
  CompiledLine(const CompiledLine&) = delete;
  CompiledLine& operator=(const CompiledLine&) = delete;

  ResultCode ParseStatement(Machine& machine, int pos, Statement* statement);
  int EvalNumber(Machine& machine, int pos, int32_t* value, int* width);
  int ReadOperand(Machine& machine, int pos, int32_t* value, int* width);
  int EvalString(Machine& machine, int pos, std::string* out);

  // What CommandSet::MatchKeyword gives for the line.
  int keyword() const { return keyword_; }
  std::string_view text() const { return text_; }

 private:
  const std::string text_;
  int keyword_;
  compiled::NodePool pool_;
  compiled::StatementNode* whole_line_;
  compiled::Link<compiled::StatementNode> nested_;
  std::string scratch_;  // a text value being built
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_COMPILED_LINE_H_
