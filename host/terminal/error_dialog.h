// The runner's error dialogs as they reach the terminal, told from a
// script's own message boxes by caption, buttons and the runner's texts:
//   "Brisquel", Yes/No:
//       "<message> on line N.\n\nContinue with next line?"
//   "Brisquel - Error", Yes/No:
//       "<message> on line N.  Continue with next line?"
//   "Brisquel - Fatal Error #C", OK:
//       "An unknown and/or unrecoverable error has occurred on line N.  ..."
#ifndef BRISQUEL_HOST_TERMINAL_ERROR_DIALOG_H_
#define BRISQUEL_HOST_TERMINAL_ERROR_DIALOG_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisquel {

struct ErrorDialog {
  int line = 0;  // the 1-based script line the error is on
  // Yes goes on with the next line and No ends the job; false for the
  // fatal box, which ends the job whatever is answered.
  bool asks_to_continue = false;
};

std::optional<ErrorDialog> RecognizeErrorDialog(std::string_view text,
                                                std::string_view caption,
                                                uint16_t style);

// The longest part of a script line shown below an error, in characters.
inline constexpr size_t kExcerptCharacters = 80;

// Script line `line` as a log shows it under an error, with a newline:
// "    4 | Activate \"Notepad\"\n"; after kExcerptCharacters characters the
// text is cut and "..." marks the cut. A NETCONNECT line is shown up to the
// keyword: its arguments may hold a password.
std::string ScriptLineExcerpt(int line, std::string_view text);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TERMINAL_ERROR_DIALOG_H_
