// COPY, DEL/DELETE, REN/RENAME and SETATTR: the file commands of a DOS
// prompt, over the host's DOS-style file layer. Each leaves the number of
// files it went through in the file counter (FILES), except SETATTR.
#ifndef BRISQUEL_COMMANDS_SYSTEM_FILE_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_FILE_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// COPY source [target]: every plain file that matches the source (a
// directory stands for all its files) to the target directory and name
// pattern (default "*.*"). Counts every file it tries, also one it cannot
// copy; a file is never copied onto itself. Leaves the source drive current
// with the source directory, and the target directory current on the
// target drive. Polls the desktop after each file.
ResultCode CopyCommand(Machine& machine, Statement& statement);

// DEL pattern: deletes the plain files that match, counting each, also one
// that cannot go (read-only ones never do).
ResultCode DeleteCommand(Machine& machine, Statement& statement);

// REN source newname: renames the plain files that match after the name
// pattern, within their directory, counting those that took the new name.
// Never replaces a file.
ResultCode RenameCommand(Machine& machine, Statement& statement);

// SETATTR file WORD...: sets the attributes READONLY, HIDDEN, SYSTEM and
// ARCHIVE named; NORMAL clears those named before it.
ResultCode SetAttrCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_FILE_COMMANDS_H_
