// Loading the script named on the command line: the name rule, the limits
// and the messages of the command-line load.
#ifndef BRISQUEL_SHELL_CONSOLE_SCRIPT_LOAD_H_
#define BRISQUEL_SHELL_CONSOLE_SCRIPT_LOAD_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brisquel {

class DialogService;
class FileSystem;
class ScriptSource;

inline constexpr size_t kMaxScriptFileBytes = 32767;

// `name` with ".BSQ" appended when none of its last five characters (all of
// them, when it is shorter) is a dot.
std::string ScriptFileName(std::string_view name);

// Script file bytes as the runner reads them: UTF-8 kept (a byte-order mark
// dropped), anything else taken as Windows-1252.
std::string DecodeScriptText(std::string_view bytes);

// Reads `name` (already passed through ScriptFileName) into `source` and
// names the document after it in capitals (the main window's title is the
// caller's: "Brisquel - " and source.DocumentName()). On failure
// shows the command-line load's message through `dialogs` and returns false;
// `source` is then untouched.
bool LoadCommandLineScript(std::string_view name, FileSystem& files,
                           DialogService& dialogs, ScriptSource& source);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_SCRIPT_LOAD_H_
