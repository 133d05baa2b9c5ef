// Where the runner reads script lines from: the editor's text, or a file
// loaded into memory for a command-line run.
#ifndef BRISQUEL_INTERP_SCRIPT_SOURCE_H_
#define BRISQUEL_INTERP_SCRIPT_SOURCE_H_

#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  virtual int LineCount() const = 0;
  // Line `index` (zero-based) without its line end; empty past the end.
  virtual std::string Line(int index) const = 0;
  // Replaces the whole text (Call, Open, the command-line load); clears the
  // modified flag and sets the document name and full path.
  virtual void ReplaceText(std::string_view text, std::string_view name,
                           std::string_view path) = 0;
  virtual std::string DocumentName() const = 0;
  virtual std::string DocumentPath() const = 0;
};

// Text held in memory, split into lines at LF (a CR before it is dropped).
class MemoryScriptSource final : public ScriptSource {
 public:
  MemoryScriptSource() = default;
  explicit MemoryScriptSource(std::string_view text) { SetText(text); }

  int LineCount() const override { return static_cast<int>(lines_.size()); }
  std::string Line(int index) const override;
  void ReplaceText(std::string_view text, std::string_view name,
                   std::string_view path) override;
  std::string DocumentName() const override { return name_; }
  std::string DocumentPath() const override { return path_; }

  void SetText(std::string_view text);

 private:
  std::vector<std::string> lines_;
  std::string name_ = "(untitled)";
  std::string path_;
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_SCRIPT_SOURCE_H_
