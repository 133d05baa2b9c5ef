// READFROM and WRITETO move text files line by line between the disk and a
// range of the string array, leaving a count in the item counter (LINES);
// MATCH hands out the names of the files a pattern matches, one per call.
#ifndef BRISQUEL_COMMANDS_SYSTEM_TEXT_FILES_H_
#define BRISQUEL_COMMANDS_SYSTEM_TEXT_FILES_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Element numbers are taken modulo 1000; a negative remainder counts back
// from the end of the array, as array indexes do elsewhere. Nothing is
// opened, and LINES keeps its value, when first > last.

// READFROM file first [last] (command 53). LF and CR LF end a line; a UTF-8
// byte-order mark at the start is dropped, and a line that is not UTF-8 is
// read as Windows-1252. A line over 255 bytes goes on in the next element,
// and the character after the cut is lost. The element that takes the end
// of the file is stored too (empty after a final line end). LINES: the
// elements stored, or n + 1 when the range ran out first.
ResultCode ReadFromCommand(Machine& machine, Statement& statement);

// WRITETO file first [last] (command 54): creates or empties the file and
// writes each element as a line ended by CR LF (UTF-8 as held). LINES:
// n + 1. A file that cannot be opened or written gives 520.
ResultCode WriteToCommand(Machine& machine, Statement& statement);

// MATCH pattern string-variable (command 52). A pattern other than the
// remembered one (compared without regard to case) starts a new search;
// the same one goes on with it. Each call stores the next plain file's name
// (without directory, in name order); after the last one, the empty text,
// and the search is forgotten so that the next call starts again.
ResultCode MatchCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_TEXT_FILES_H_
