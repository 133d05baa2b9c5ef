#include "interp/script_source.h"

namespace brisquel {

std::string MemoryScriptSource::Line(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  return lines_[static_cast<size_t>(index)];
}

void MemoryScriptSource::ReplaceText(std::string_view text,
                                     std::string_view name,
                                     std::string_view path) {
  SetText(text);
  name_ = name;
  path_ = path;
}

// An edit control counts one line for an empty text and one more after a
// final line end, so a text "a\r\nb\r\n" has three lines, the last empty.
void MemoryScriptSource::SetText(std::string_view text) {
  lines_.clear();
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos
                                                   ? std::string_view::npos
                                                   : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace brisquel
