// The compiled form of the script a job runs: each line compiled when it is
// first run, and the label and NEXT lines found once.
#ifndef BRISQUEL_INTERP_COMPILED_SCRIPT_H_
#define BRISQUEL_INTERP_COMPILED_SCRIPT_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interp/command_set.h"
#include "interp/compiled_line.h"

namespace brisquel {

class ScriptSource;

// Holds the lines as they were when the job (or the Call that replaced the
// script) began; a script that changes needs a new one.
class CompiledScript {
 public:
  CompiledScript(const ScriptSource& source, const CommandSet& commands);
  CompiledScript(const CompiledScript&) = delete;
  CompiledScript& operator=(const CompiledScript&) = delete;

  int line_count() const { return static_cast<int>(lines_.size()); }
  // Line `index`, compiled on first use; an empty line outside the script.
  CompiledLine& Line(int index);

  // As FindLabel and FindMatchingNext do over the lines.
  int FindLabel(std::string_view name);
  int FindMatchingNext(int from);

 private:
  std::string ReadLine(int index) const;

  const ScriptSource& source_;
  const CommandSet& commands_;
  std::vector<std::unique_ptr<CompiledLine>> lines_;
  CompiledLine outside_;
  // Label name and the index of its first line, sorted by name.
  std::vector<std::pair<std::string, int>> labels_;
  bool labels_found_ = false;
  // next_from_[i]: the first NEXT line at or after i (the line count when
  // there is none).
  std::vector<int> next_from_;
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_COMPILED_SCRIPT_H_
