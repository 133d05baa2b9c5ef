// Dialogs without a display: every box is written to standard error and
// answered from an answers file, then from the terminal, then by its
// default.
//
// An answers file has one line per dialog, used in order: a button word for
// a message box (any case), the text to enter for an input dialog (at the
// terminal an empty line keeps the dialog's default text), the
// chosen entries' texts joined by '|' for a list dialog (an empty line
// chooses none), a path for a file dialog; the line "!cancel" cancels any
// dialog (a message box without a Cancel button takes OK when that is its
// only button). When the answers are used up or a line does not fit the
// dialog, the terminal is asked if there is one; otherwise the dialog takes
// its default (the default button, or a cancel for dialogs with text) and a
// warning says so.
//
// The runner's error dialogs also show the script line they are about,
// below their text (not in the trace, which keeps the dialog's own text).
// In a strict run an error dialog that nothing answers ends the job (No)
// instead of taking its default.
#ifndef BRISQUEL_HOST_TERMINAL_CONSOLE_DIALOGS_H_
#define BRISQUEL_HOST_TERMINAL_CONSOLE_DIALOGS_H_

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "host/answer_queue.h"
#include "host/dialogs.h"
#include "host/trace.h"

namespace brisquel {

class ConsoleDialogs final : public DialogService {
 public:
  struct Options {
    // The answers file's lines, shared with whatever else takes answers;
    // not owned; null for none.
    AnswerQueue* answers = nullptr;
    // Set when standard input is a terminal; not owned.
    std::istream* terminal_in = nullptr;
    // Where the boxes go (standard error); not owned; REQUIRES: set.
    std::ostream* err = nullptr;
    // Records every dialog when set; not owned.
    Trace* trace = nullptr;
    // The script line with a 1-based number, as written; null: error
    // dialogs show no line.
    std::function<std::string(int line)> script_line = nullptr;
    // An unanswered error dialog ends the job instead of taking its default.
    bool strict = false;
  };

  explicit ConsoleDialogs(Options options) : options_(std::move(options)) {}

  // Limits of an answers file, far beyond what a run uses, so that a wrong
  // file (/dev/zero) is refused at once: its size, its number of lines, and
  // the length of a line, which no dialog takes more of (a list dialog's
  // choice of all its 1000 entries of 255 bytes, with the bars between).
  static constexpr size_t kMaxAnswersBytes = size_t{16} << 20;
  static constexpr size_t kMaxAnswerLines = size_t{1} << 20;
  static constexpr size_t kMaxAnswerLineBytes = 1000 * 256;

  // The lines of an answers file (CR LF or LF; a file that is not UTF-8 is
  // read as Windows-1252). On failure: empty, with `error` saying why (and
  // which limit a file too large broke).
  static std::vector<std::string> ReadAnswersFile(const std::string& path,
                                                  std::string* error);

  using DialogService::MessageBox;
  // The runner's error dialogs (marked in the request) show the failing
  // script line, and under `strict` an unanswered one ends the job.
  DialogButton MessageBox(const MessageBoxRequest& request) override;
  bool InputBox(std::string_view prompt, std::string_view caption,
                std::string* text) override;
  bool ListBox(std::string_view prompt, std::string_view caption,
               const std::vector<std::string>& entries, bool multiple,
               std::vector<int>* chosen) override;
  bool FileDialog(const FileDialogRequest& request, std::string* path) override;

 private:
  enum class Source { kAnswers, kTerminal, kDefault };
  // Takes a line that `accept` likes from the answers, else from the
  // terminal (`accept_typed`, asked with `prompt` and re-asked after
  // `retry_hint`), else none: kDefault, after the warning naming
  // `default_word`. Each accept stores its result and says whether the line
  // fits.
  using Accept = std::function<bool(std::string_view line)>;
  struct Asking {
    std::string prompt;
    std::string retry_hint;
    std::string default_word;
    // There is no default to take: a dialog that no answer settles says so
    // instead of warning.
    bool strict = false;
  };
  Source TakeAnswer(const Accept& accept, const Accept& accept_typed,
                    const Asking& asking);
  bool AskTerminal(const Accept& accept, const Asking& asking);
  void Record(const std::string& what);

  Options options_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TERMINAL_CONSOLE_DIALOGS_H_
