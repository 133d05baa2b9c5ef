/*
 * Serves the lines of a script in compiled form and finds its labels and NEXT lines. A line is
 * compiled when first asked for; each search scans the script on its first call and answers later
 * ones from a table. Changes in the source are not noticed, so all this holds only while the
 * script stays the same.
 */
#include "interp/compiled_script.h"

#include <algorithm>

#include "base/text.h"
#include "interp/control_flow.h"
#include "interp/parser.h"
#include "interp/script_source.h"
#include "interp/statement.h"

namespace brisquel {

CompiledScript::CompiledScript(const ScriptSource& source,
                               const CommandSet& commands)
    : source_(source),
      commands_(commands),
      lines_(static_cast<size_t>(source.LineCount())),
      outside_("", commands) {}

std::string CompiledScript::ReadLine(int index) const {
  return std::string(CutUtf8(source_.Line(index), kMaxTextBytes));
}

CompiledLine& CompiledScript::Line(int index) {
  if (index < 0 || index >= line_count()) return outside_;
  std::unique_ptr<CompiledLine>& line = lines_[static_cast<size_t>(index)];
  if (!line) line = std::make_unique<CompiledLine>(ReadLine(index), commands_);
  return *line;
}

int CompiledScript::FindLabel(std::string_view name) {
  // A flag, not a test for an empty table, so that a script without labels is scanned only once.
  if (!labels_found_) {
    labels_found_ = true;
    for (int i = 0; i < line_count(); ++i) {
      const std::string line = ReadLine(i);
      const size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos || line[start] != ':') continue;
      labels_.emplace_back(line.substr(start + 1), i);
    }
    // Stable, so that of two lines with one label the first stays first.
    std::stable_sort(
        labels_.begin(), labels_.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  auto found = std::lower_bound(labels_.begin(), labels_.end(), name,
                                [](const auto& label, std::string_view key) {
                                  return label.first < key;
                                });
  if (found == labels_.end() || found->first != name) return -1;
  return found->second;
}

int CompiledScript::FindMatchingNext(int from) {
  if (next_from_.empty()) {
    // The extra slot keeps the table from being empty once built, even for a script of no lines.
    // Filled from the end: five lines with NEXT at 2 give 2 2 2 5 5 5, where 5 means none follows.
    next_from_.resize(lines_.size() + 1);
    int next = line_count();
    next_from_[lines_.size()] = next;
    for (int i = line_count() - 1; i >= 0; --i) {
      // Takes the keyword from a line already compiled, but compiles none just for this search.
      const int keyword = lines_[static_cast<size_t>(i)]
                              ? lines_[static_cast<size_t>(i)]->keyword()
                              : commands_.MatchKeyword(ReadLine(i));
      if (commands_.Serves(keyword, NextCommand)) next = i;
      next_from_[static_cast<size_t>(i)] = next;
    }
  }
  if (from < 0) from = 0;
  if (from >= line_count()) return line_count();
  return next_from_[static_cast<size_t>(from)];
}

}  // namespace brisquel
