// The failing script line as the terminal shows it under one of the
// runner's error dialogs.
#ifndef BRISQUEL_HOST_TERMINAL_ERROR_DIALOG_H_
#define BRISQUEL_HOST_TERMINAL_ERROR_DIALOG_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brisquel {

// The longest part of a script line shown below an error, in characters.
inline constexpr size_t kExcerptCharacters = 80;

// Script line `line` as a log shows it under an error, with a newline:
// "    4 | Activate \"Notepad\"\n"; after kExcerptCharacters characters the
// text is cut and "..." marks the cut. A NETCONNECT line is shown up to the
// keyword: its arguments may hold a password.
std::string ScriptLineExcerpt(int line, std::string_view text);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TERMINAL_ERROR_DIALOG_H_
