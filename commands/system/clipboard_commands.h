// GETCLIPBOARD and SETCLIPBOARD: the clipboard's text, one line per element
// of a range of the string array. Both leave a count in the item counter
// (LINES); a clipboard held by another program, or without text, is no
// error: LINES becomes 0.
#ifndef BRISQUEL_COMMANDS_SYSTEM_CLIPBOARD_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_CLIPBOARD_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Both take first [last] (last defaults to 999), reduced into the array as
// index expressions are: modulo 1000, negative ones counting from the end.

// GETCLIPBOARD (command 55). CR LF ends an element; a lone CR or LF is a
// character of it. An element over 255 bytes goes on in the next one, and
// the character after the cut is lost (unless it begins a CR LF, which ends
// the line as usual). LINES: the elements stored when the range ran out,
// one less when the text ran out first.
ResultCode GetClipboardCommand(Machine& machine, Statement& statement);

// SETCLIPBOARD (command 56). Every element, empty or not, is followed by CR
// LF. The text stays within 131,072 bytes: the element that reaches the
// limit is cut and ends the copy. LINES: the elements written when the range
// ran out, one less when the limit stopped the copy.
ResultCode SetClipboardCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_CLIPBOARD_COMMANDS_H_
