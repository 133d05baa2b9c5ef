/*
 * Shows a dialog as text, turns one line of input into its result, and records the outcome. The
 * four dialog methods share one path: print the box, hand TakeAnswer callbacks that parse a line
 * into local variables, then use the returned Source to settle the default, echo the outcome and
 * write the trace. The callbacks say whether a line fits, so TakeAnswer can go from the answers
 * queue to the terminal to the default without knowing the kind of dialog. The caller's output
 * parameter is written last, and not at all on a cancel. ReadAnswersFile stands apart: it turns a
 * file into the lines such a queue holds.
 */
#include "host/terminal/console_dialogs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

#include "base/text.h"
#include "host/terminal/error_dialog.h"

namespace brisquel {

namespace {

// Matched in this exact case, unlike button words. Message boxes trim the line before the
// comparison; the other dialogs compare it as it stands, so " !cancel" is ordinary input to them.
constexpr std::string_view kCancelLine = "!cancel";
constexpr std::string_view kCancelWord = "Cancel";

using Buttons = std::vector<DialogButton>;

// The result points into `text`. Blank input must return early, because substr would throw with a
// start of npos.
std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// A text in the trace: quoted, with what would break the record escaped.
std::string Quote(std::string_view text) {
  // The backslash is escaped as well, so a real line break (\n in the record) stays distinct from
  // a typed backslash and n (\\n).
  std::string quoted = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': quoted += "\\\\"; break;
      case '"': quoted += "\\\""; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      default: quoted += c;
    }
  }
  return quoted + "\"";
}

// The default-button bits hold a zero-based position: mb::kDefButton3 gives 2. On a Retry/Cancel
// box 2 is past the end, so the first button, Retry, becomes the default.
size_t DefaultIndex(uint16_t style, size_t count) {
  size_t index = (style & mb::kDefButtonMask) >> 8;
  return index < count ? index : 0;
}

// Without `bracketed` no index equals SIZE_MAX, so the words come out plain, as the trace wants
// them: "Yes/No". With index 1 they read "Yes/[No]".
std::string JoinWords(const Buttons& buttons, size_t bracketed = SIZE_MAX) {
  std::string joined;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) joined += '/';
    std::string_view word = ButtonWord(buttons[i]);
    // The conditional yields a view, for the bracketed word one into a temporary string that lives
    // until the end of this statement, so it must be appended here and not kept.
    joined += i == bracketed ? "[" + std::string(word) + "]" : word;
  }
  return joined;
}

// "Yes, No or Cancel".
std::string ChoiceHint(const Buttons& buttons) {
  std::string hint = "brisquel: please answer ";
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) hint += i + 1 == buttons.size() ? " or " : ", ";
    hint += ButtonWord(buttons[i]);
  }
  return hint;
}

bool Has(const Buttons& buttons, DialogButton button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// "!cancel" presses Cancel, or OK on a box that has nothing else, as the
// Escape key would.
std::optional<DialogButton> CancelButton(const Buttons& buttons) {
  if (Has(buttons, DialogButton::kCancel)) return DialogButton::kCancel;
  // The whole list is compared: a box such as Yes/No has no button for a cancel, and the line then
  // does not fit it.
  if (buttons == Buttons{DialogButton::kOk}) return DialogButton::kOk;
  return std::nullopt;
}

// A line of the answers file: a whole button word.
std::optional<DialogButton> ButtonFromLine(std::string_view line,
                                           const Buttons& buttons) {
  line = Trim(line);
  // This comes before the button words, so the result can be a button even though the line names
  // none. An empty line matches nothing here; for a typed line ButtonFromTyped handles it earlier.
  if (line == kCancelLine) return CancelButton(buttons);
  for (DialogButton button : buttons) {
    if (EqualsIgnoreCase(line, ButtonWord(button))) return button;
  }
  return std::nullopt;
}

// A typed answer: any unambiguous beginning of a word; Enter alone takes the
// default as it would on the box.
std::optional<DialogButton> ButtonFromTyped(std::string_view line,
                                            const Buttons& buttons,
                                            DialogButton fallback) {
  line = Trim(line);
  if (line.empty()) return fallback;
  // A whole word wins before beginnings are compared, and this call also brings "!cancel" to the
  // terminal.
  if (std::optional<DialogButton> whole = ButtonFromLine(line, buttons)) {
    return whole;
  }
  std::optional<DialogButton> match;
  for (DialogButton button : buttons) {
    if (!StartsWithIgnoreCase(ButtonWord(button), line)) continue;
    // A second button with the same beginning makes the answer ambiguous; returning nothing gets
    // the question asked again.
    if (match) return std::nullopt;
    match = button;
  }
  return match;
}

// The entry of `entries` that `text` names and that is not chosen yet: the
// same text first, then the same text in another case.
std::optional<int> FindEntry(std::string_view text,
                             const std::vector<std::string>& entries,
                             const std::vector<int>& taken) {
  // The exact pass runs over the whole list first. With Red, Green, red the text "red" therefore
  // picks index 2, although index 0 would match without case.
  for (bool ignore_case : {false, true}) {
    for (size_t i = 0; i < entries.size(); ++i) {
      int index = static_cast<int>(i);
      bool same =
          ignore_case ? EqualsIgnoreCase(entries[i], text) : entries[i] == text;
      // Skipping taken entries lets a repeated text name duplicates in turn: for Red, Green, red
      // the choice "RED|RED" takes 0 and then 2, and a third RED finds nothing.
      if (same && std::find(taken.begin(), taken.end(), index) == taken.end()) {
        return index;
      }
    }
  }
  return std::nullopt;
}

// "a|b" into the indexes of the entries it names, in list order.
bool ParseChoice(std::string_view line, const std::vector<std::string>& entries,
                 bool multiple, std::vector<int>* chosen) {
  // Starting afresh matters because a rejected line may leave some indexes behind and the terminal
  // can offer another line for the same vector.
  chosen->clear();
  // An empty line is a valid choice of nothing, for a single-choice list too.
  if (line.empty()) return true;
  std::string_view rest = line;
  while (true) {
    size_t bar = rest.find('|');
    // When there is no further bar, substr with npos takes all that is left. Pieces are not
    // trimmed, so "a | b" looks for "a " and " b".
    std::optional<int> index = FindEntry(rest.substr(0, bar), entries, *chosen);
    if (!index) return false;
    chosen->push_back(*index);
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  std::sort(chosen->begin(), chosen->end());
  // A single-choice list refuses "a|b" here, after both entries were found.
  return multiple || chosen->size() == 1;
}

std::string ChosenTexts(const std::vector<std::string>& entries,
                        const std::vector<int>& chosen) {
  std::string texts;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (i > 0) texts += '|';
    texts += entries[static_cast<size_t>(chosen[i])];
  }
  return texts;
}

std::string CancelledOr(bool cancelled, const std::string& answer) {
  return cancelled ? "cancelled" : "answer=" + Quote(answer);
}

}  // namespace

// Leaves `error` untouched on success, so a caller that cleared it beforehand can tell an empty
// file from a failure, both of which return an empty list.
std::vector<std::string> ConsoleDialogs::ReadAnswersFile(
    const std::string& path, std::string* error) {
  const std::string name = "answers file \"" + path + "\"";
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[65536];
  // The last block is usually short: read then sets the fail state but gcount is above zero, so
  // its bytes are still kept before the loop ends.
  while (in && (in.read(buffer, sizeof(buffer)) || in.gcount() > 0)) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked per block, so an endless file is given up at most one buffer past the limit.
    if (text.size() > kMaxAnswersBytes) {
      *error = name + " is larger than " +
               std::to_string(kMaxAnswersBytes >> 20) +
               " MiB, more than an answers file may hold";
      return {};
    }
  }
  // A file that cannot be opened, or a read that fails, is told apart from
  // an empty file (a list of no answers).
  if (!in.is_open() || in.bad()) {
    *error =
        "cannot read " + name + ": " + std::strerror(errno != 0 ? errno : EIO);
    return {};
  }
  // Must happen before `rest` views the text, since it replaces the string. The line limit below
  // thus counts UTF-8 bytes, where a Windows-1252 é takes two.
  if (!IsValidUtf8(text)) text = Windows1252ToUtf8(text);
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxAnswerLineBytes) {
      *error = name + ": line " + std::to_string(lines.size() + 1) +
               " is longer than " + std::to_string(kMaxAnswerLineBytes) +
               " bytes, more than any dialog takes";
      return {};
    }
    // Tested before the line is added, so a file of exactly kMaxAnswerLines lines passes.
    if (lines.size() == kMaxAnswerLines) {
      *error = name + " has more than " + std::to_string(kMaxAnswerLines) +
               " lines, more than an answers file may hold";
      return {};
    }
    lines.emplace_back(line);
    // A final newline leaves `rest` empty and adds no extra line: "a\n" is one line, while "a\n\n"
    // is two.
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
  }
  return lines;
}

// Needs ButtonsOf to give at least one button, as the default is looked up by index. The answer
// starts as the default and changes when a line fits.
DialogButton ConsoleDialogs::MessageBox(const MessageBoxRequest& request) {
  const std::string_view text = request.text;
  const std::string_view caption = request.caption;
  const uint16_t style = request.style;
  Buttons buttons = ButtonsOf(style);
  DialogButton fallback = buttons[DefaultIndex(style, buttons.size())];
  std::string shown = JoinWords(buttons, DefaultIndex(style, buttons.size()));
  *options_.err << "== " << caption << " ==\n" << text << '\n';
  const std::optional<RunnerError>& error = request.runner_error;
  if (error && options_.script_line) {
    *options_.err << ScriptLineExcerpt(error->line,
                                       options_.script_line(error->line));
  }
  // Strictness applies to runner errors that ask whether to go on; other boxes keep their default
  // even in a strict run.
  const bool strict = error && error->asks_to_continue && options_.strict;
  DialogButton answer = fallback;
  auto from_file = [&](std::string_view line) {
    std::optional<DialogButton> button = ButtonFromLine(line, buttons);
    if (button) answer = *button;
    return button.has_value();
  };
  auto from_terminal = [&](std::string_view line) {
    std::optional<DialogButton> button =
        ButtonFromTyped(line, buttons, fallback);
    if (button) answer = *button;
    return button.has_value();
  };
  Source source = TakeAnswer(from_file, from_terminal,
                             {"-- " + shown + "? ", ChoiceHint(buttons),
                              std::string(ButtonWord(fallback)), strict});
  if (source == Source::kDefault) {
    // A strict run presses No here even if another button is the box's default.
    answer = strict ? DialogButton::kNo : fallback;
  }
  // A typed answer already stands on the screen after the prompt. Answers from the queue and
  // defaults have to be printed, or the reader would not see what was pressed.
  if (source != Source::kTerminal) {
    *options_.err << "-- " << shown << ": " << ButtonWord(answer) << '\n';
  }
  Record("message caption=" + Quote(caption) + " text=" + Quote(text) +
         " buttons=" + JoinWords(buttons) +
         " answer=" + std::string(ButtonWord(answer)));
  return answer;
}

// The default text stands on a line of its own in brackets, where the
// dialog's edit control would show it.
bool ConsoleDialogs::InputBox(std::string_view prompt, std::string_view caption,
                              std::string* text) {
  *options_.err << "== " << caption << " ==\n" << prompt << '\n';
  if (!text->empty()) *options_.err << '[' << *text << "]\n";
  bool cancelled = true;
  std::string entered;
  auto from_file = [&](std::string_view line) {
    // Every other line fits an input dialog, so an empty line in the answers file enters an empty
    // text, and the retry hint passed below can stay empty.
    cancelled = line == kCancelLine;
    entered = cancelled ? "" : std::string(line);
    return true;
  };
  // Enter alone keeps the default text, as it would in the dialog.
  auto from_terminal = [&](std::string_view line) {
    // Reads the caller's text while the question is open, which is why `*text` is not overwritten
    // until the answer is settled.
    return from_file(line.empty() ? std::string_view(*text) : line);
  };
  Source source = TakeAnswer(from_file, from_terminal,
                             {"-- input: ", "", std::string(kCancelWord)});
  if (source == Source::kDefault) cancelled = true;
  if (source != Source::kTerminal) {
    *options_.err << (cancelled ? "-- input cancelled" : "-- input: " + entered)
                  << '\n';
  }
  Record("input caption=" + Quote(caption) + " prompt=" + Quote(prompt) + " " +
         CancelledOr(cancelled, entered));
  if (!cancelled) *text = entered;
  return !cancelled;
}

// Both sources use the same callback, so Enter alone at the terminal chooses nothing rather than
// asking again. `chosen` receives ascending zero-based indexes.
bool ConsoleDialogs::ListBox(std::string_view prompt, std::string_view caption,
                             const std::vector<std::string>& entries,
                             bool multiple, std::vector<int>* chosen) {
  *options_.err << "== " << caption << " ==\n";
  if (!prompt.empty()) *options_.err << prompt << '\n';
  for (const std::string& entry : entries)
    *options_.err << "  " << entry << '\n';
  bool cancelled = true;
  std::vector<int> picked;
  auto accept = [&](std::string_view line) {
    cancelled = line == kCancelLine;
    return cancelled || ParseChoice(line, entries, multiple, &picked);
  };
  std::string hint = multiple ? "brisquel: please type entries of the list, "
                                "separated by |"
                              : "brisquel: please type one entry of the list";
  Source source = TakeAnswer(accept, accept,
                             {"-- chosen? ", hint, std::string(kCancelWord)});
  // A rejected line has set `cancelled` to false and may have left indexes in `picked`, so the
  // default must restore the cancel.
  if (source == Source::kDefault) cancelled = true;
  std::string texts = cancelled ? "" : ChosenTexts(entries, picked);
  if (source != Source::kTerminal) {
    *options_.err << (cancelled ? "-- list cancelled" : "-- chosen: " + texts)
                  << '\n';
  }
  Record("list caption=" + Quote(caption) + " prompt=" + Quote(prompt) +
         " entries=" + std::to_string(entries.size()) + " " +
         CancelledOr(cancelled, texts));
  if (!cancelled) *chosen = picked;
  return !cancelled;
}

bool ConsoleDialogs::FileDialog(const FileDialogRequest& request,
                                std::string* path) {
  *options_.err << "== " << request.title << " ==\n";
  bool cancelled = true;
  std::string chosen_path;
  auto accept = [&](std::string_view line) {
    cancelled = line == kCancelLine;
    chosen_path = cancelled ? "" : std::string(line);
    // An empty path does not fit: the terminal asks again, and without one the dialog is
    // cancelled. Whether the path exists is not looked at.
    return cancelled || !line.empty();
  };
  Source source = TakeAnswer(
      accept, accept,
      {"-- file? ", "brisquel: please type a path", std::string(kCancelWord)});
  // Needed after an empty line, which was refused but had set `cancelled` to false.
  if (source == Source::kDefault) cancelled = true;
  if (source != Source::kTerminal) {
    *options_.err << (cancelled ? "-- file dialog cancelled"
                                : "-- file: " + chosen_path)
                  << '\n';
  }
  Record(std::string("file ") + (request.save ? "save" : "open") + " title=" +
         Quote(request.title) + " " + CancelledOr(cancelled, chosen_path));
  if (!cancelled) *path = chosen_path;
  return !cancelled;
}

// Tells where the answer came from; the value itself is in the variables the callbacks captured.
// On kDefault the caller has to fill in the default.
ConsoleDialogs::Source ConsoleDialogs::TakeAnswer(const Accept& accept,
                                                  const Accept& accept_typed,
                                                  const Asking& asking) {
  std::optional<std::string> line;
  if (options_.answers != nullptr) {
    // The line is used up even if it does not fit, so each dialog costs one line and later answers
    // stay in step with their dialogs.
    line = options_.answers->Take();
    if (line && accept(*line)) return Source::kAnswers;
  }
  std::string problem =
      line ? "answer \"" + *line + "\" does not fit this dialog"
           : "no answer for this dialog";
  if (options_.terminal_in != nullptr) {
    // With a terminal, having no prepared answer is the normal case and gets no warning; a line
    // that was refused does.
    if (line)
      *options_.err << "brisquel: warning: " << problem
                    << "; asking the terminal\n";
    if (AskTerminal(accept_typed, asking)) return Source::kTerminal;
    if (asking.strict) {
      *options_.err << "brisquel: no answer from the terminal; --strict ends "
                       "the job\n";
    }
    return Source::kDefault;
  }
  if (asking.strict) {
    *options_.err << "brisquel: " << problem << "; --strict ends the job\n";
  } else {
    *options_.err << "brisquel: warning: " << problem
                  << "; taking the default \"" << asking.default_word << "\"\n";
  }
  return Source::kDefault;
}

// End of input takes the default; the newline keeps the next box on a line
// of its own.
bool ConsoleDialogs::AskTerminal(const Accept& accept, const Asking& asking) {
  // Ends on a line that fits or at end of input. The flush puts the question on the screen before
  // the read blocks.
  while (true) {
    *options_.err << asking.prompt << std::flush;
    std::string line;
    if (!std::getline(*options_.terminal_in, line)) {
      *options_.err << '\n';
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (accept(line)) return true;
    *options_.err << asking.retry_hint << '\n';
  }
}

// Without a trace the record is dropped; the dialog goes on as usual.
void ConsoleDialogs::Record(const std::string& what) {
  if (options_.trace != nullptr) options_.trace->Record("dialog", what);
}

}  // namespace brisquel
