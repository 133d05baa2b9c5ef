// The command keywords in command-number order (row i is command i + 1),
// each with the handler that serves it and, where a handler serves several,
// the variant that tells them apart. To add a command: a row here (at the
// end, so no number moves) and its handler.
#include "commands/command_table.h"

#include <array>

#include "commands/system/clipboard_commands.h"
#include "commands/system/dde_commands.h"
#include "commands/system/directory_commands.h"
#include "commands/system/file_commands.h"
#include "commands/system/key_capture.h"
#include "commands/system/key_commands.h"
#include "commands/system/mouse_command.h"
#include "commands/system/network_commands.h"
#include "commands/system/playsound_command.h"
#include "commands/system/profile_commands.h"
#include "commands/system/text_files.h"
#include "commands/windows/commfilebox.h"
#include "commands/windows/desktop_commands.h"
#include "commands/windows/input_dialogs.h"
#include "commands/windows/mdi_commands.h"
#include "commands/windows/menu_commands.h"
#include "commands/windows/message_box.h"
#include "commands/windows/program_commands.h"
#include "commands/windows/script_windows.h"
#include "commands/windows/wait_commands.h"
#include "commands/windows/window_commands.h"
#include "interp/control_flow.h"
#include "interp/error_trap.h"
#include "interp/inline_commands.h"

namespace brisquel {

namespace {

// The parser takes the first row whose keyword matches, so the order also
// decides between keywords that begin alike (DEL before DELETE needs the
// space after the keyword to tell them apart).
constexpr auto kCommands = std::to_array<CommandEntry>({
    {"EXECUTE", ExecuteCommand},  // 1
    {"SIZE", MoveSizeHandler, MoveSizeVariant::kSize},
    {"MOVE", MoveSizeHandler, MoveSizeVariant::kMove},
    {"MAXIMIZE", ShowCommandHandler, ShowVariant::kMaximize},
    {"WINDOW", ShowCommandHandler, ShowVariant::kWindow},
    {"MINIMIZE", ShowCommandHandler, ShowVariant::kMinimize},
    {"CLOSE", ShowCommandHandler, ShowVariant::kClose},
    {"SETDIRECTORY", ChangeDirectoryCommand},
    {"IF", IfCommand},
    {"GOTO", GotoCommand},
    {"ALERT", MessageBoxCommand, BoxVariant::kAlert},  // 11
    {"ASK", MessageBoxCommand, BoxVariant::kAsk},
    {"QUERY", MessageBoxCommand, BoxVariant::kQuery},
    {"MESSAGE", MessageBoxCommand, BoxVariant::kMessage},
    {"SENDKEYS", SendKeysHandler},
    {"BEEP", BeepHandler},
    {"WAIT", WaitHandler},
    {"ACTIVATE", ShowCommandHandler, ShowVariant::kActivate},
    {"STOP", StopCommand, BoxVariant::kStop},
    {"CALL", CallCommand},
    {"END", EndCommand},  // 21
    {"COPY", CopyCommand},
    {"DEL", DeleteCommand},
    {"REN", RenameCommand},
    {"MKDIR", MakeDirectoryCommand},
    {"FORMAT", Refused},
    {"FLASH", FlashHandler},
    {"PREVAPP", PrevAppCommand},
    {"NEXTAPP", NextAppCommand},
    {"ALIGN", AlignCommand},
    {"SEND", SendKeysHandler},  // 31
    {"GETENTRY", GetEntryCommand},
    {"HIDE", ShowCommandHandler, ShowVariant::kHide},
    {"UNHIDE", ShowCommandHandler, ShowVariant::kUnhide},
    {"SETEXEC", Refused},
    {"GETEXEC", Refused},
    {"RUN", ExecuteCommand},
    {"KEYON", LightHandler, LightVariant::kKeyOn},
    {"KEYOFF", LightHandler, LightVariant::kKeyOff},
    {"TOGGLE", LightHandler, LightVariant::kToggle},
    {"CHDIR", ChangeDirectoryCommand},  // 41
    {"CD", ChangeDirectoryCommand},
    {"GETKEY", GetKeyHandler},
    {"PLAYSOUND", PlaySoundCommand},
    {"RD", RemoveDirectoryCommand},
    {"RMDIR", RemoveDirectoryCommand},
    {"REMOVE", RemoveDirectoryCommand},
    {"TYPE", Refused},
    {"REBOOT", Refused},
    {"SETENTRY", SetEntryCommand},
    {"INPUT", InputCommand},  // 51
    {"MATCH", MatchCommand},
    {"READFROM", ReadFromCommand},
    {"WRITETO", WriteToCommand},
    {"GETCLIPBOARD", GetClipboardCommand},
    {"SETCLIPBOARD", SetClipboardCommand},
    {"SHUTDOWN", ShutDownCommand},
    {"BREAK", BreakCommand},
    {"FOR", ForCommand},
    {"NEXT", NextCommand},
    {"ENCRYPT", Refused},  // 61
    {"DECRYPT", Refused},
    {"ARRAYBOX", ArrayBoxCommand},
    {"COMPRESS", Refused},
    {"EXPAND", Refused},
    {"COMBINE", Refused},
    {"PARSE", Refused},
    {"TITLEFILL", TitleFillCommand},
    {"FILEFILL", FileFillCommand},
    {"COMMFILEBOX", CommFileBoxCommand},
    {"CENTER", PlacementHandler, Placement::kCenter},  // 71
    {"LEFT", PlacementHandler, Placement::kLeft},
    {"RIGHT", PlacementHandler, Placement::kRight},
    {"TOP", PlacementHandler, Placement::kTop},
    {"BOTTOM", PlacementHandler, Placement::kBottom},
    {"ONERR", OnErrCommand},
    {"HANDLE", HandleCommand},
    {"RETRY", RetryCommand},
    {"CONTINUE", ContinueCommand},
    {"ERROFF", ErrOffCommand},
    {"ALLOW", Refused},  // 81
    {"DISALLOW", Refused},
    {"MOVECURSOR", Refused},
    {"SENDCOMMAND", Refused},
    {"DIALOGBOX", Refused},
    {"RESTORE", ShowCommandHandler, ShowVariant::kRestore},
    {"CHOOSEMENU", ChooseMenuHandler},
    {"CREATEWINDOW", CreateWindowCommand},
    {"DISPLAYBITMAP", DisplayBitmapCommand},
    {"DESTROYWINDOW", DestroyWindowCommand},
    {"WRITETEXT", WriteTextCommand},  // 91
    {"GETHANDLE", GetHandleCommand},
    {"GETTEXT", GetTextCommand},
    {"PAINTWINDOW", PaintWindowCommand},
    {"GETCURSORIMAGE", Refused},
    {"SETCURSORIMAGE", Refused},
    {"GETCURSORPOS", Refused},
    {"GETDESKTOP", GetDesktopCommand},
    {"DDEEXEC", DdeExecCommand},
    {"DDEPEEK", DdePeekCommand},
    {"DDEPOKE", DdePokeCommand},  // 101
    {"READ", Refused},
    {"WRITE", Refused},
    {"SETATTR", SetAttrCommand},
    {"NETCONNECT", NetConnectCommand},
    {"NETDISCONNECT", NetDisconnectCommand},
    {"GETCONNECTION", GetConnectionCommand},
    {"MOUSE", MouseHandler},
    {"MDIACTIVATE", Refused},
    {"MDIMAXIMIZE", MdiHandler, MdiVariant::kMaximize},
    {"MDIMINIMIZE", Refused},  // 111
    {"MDIRESTORE", MdiHandler, MdiVariant::kRestore},
    {"MDITILE", MdiHandler, MdiVariant::kTile},
    {"MDICASCADE", MdiHandler, MdiVariant::kCascade},
    {"MDIALIGN", MdiHandler, MdiVariant::kAlign},
    {"MD", MakeDirectoryCommand},
    {"HOOKBREAK", Refused},
    {"RENAME", RenameCommand},
    {"DELETE", DeleteCommand},
    {"GETCHAR", GetCharHandler},
    {"FOCUSON", FocusOnHandler},  // 121
});

// Tells at compile time whether `command`, counted from 1, is the row for `keyword`. NumberIs(121,
// "FOCUSON") reads kCommands[120]; a row inserted or removed anywhere above FOCUSON puts another
// keyword, or no row at all, at that index, and the build stops. A number outside the table stops
// it too, since an out-of-range index is not a constant expression.
constexpr bool NumberIs(int command, std::string_view keyword) {
  return kCommands[command - 1].keyword == keyword;
}
// std::to_array takes the array's size from the initializer, so the table has no spare rows at its
// end; what this looks for is a row written with an empty keyword.
constexpr bool AllRowsFilled() {
  for (const CommandEntry& entry : kCommands) {
    if (entry.keyword.empty()) return false;
  }
  return true;
}
// Comes before the check of first letters below, which reads keyword[0] and so relies on no
// keyword being empty.
static_assert(AllRowsFilled(), "a missing row would shift every number");
// The language's own commands keep their numbers; new ones go after them.
static_assert(NumberIs(121, "FOCUSON"));

// Looks at the first character of each keyword only: "MOVE" passes, while "move" or "2MOVE" would
// fail. The rest of the keyword is not examined.
constexpr bool EveryKeywordBeginsWithACapital() {
  for (const CommandEntry& entry : kCommands) {
    if (entry.keyword[0] < 'A' || entry.keyword[0] > 'Z') return false;
  }
  return true;
}
static_assert(EveryKeywordBeginsWithACapital());
// The table has 121 rows now. Adding one beyond what CommandSet has room for stops the build here,
// and kMaxRows has to grow first.
static_assert(kCommands.size() <= CommandSet::kMaxRows);

// Built from the finished table at compile time, so it is ready before any code runs and does not
// depend on the order in which other files' globals are initialized. A new row in kCommands
// reaches it with no further step.
constexpr CommandSet kCommandSet(kCommands);

}  // namespace

// The rows in command-number order: element i of the span is command i + 1. The span points at the
// constant array itself, so it stays valid for the whole run and its rows cannot be changed
// through it.
std::span<const CommandEntry> CommandTable() {
  return kCommands;
}

// Hands out the one set shared by all callers; it lives as long as the program, so keeping the
// reference is fine.
const CommandSet& Commands() {
  return kCommandSet;
}

// Finds a command's number by comparing whole keywords from the first row on. "MOVE" is found at i
// = 2 and gives 3. Keywords that share a handler still have numbers of their own: "DEL" gives 23
// and "DELETE" 119, though both run DeleteCommand. The comparison is exact, so "move" or "DELE"
// finds nothing.
int CommandNumber(std::string_view keyword) {
  for (size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].keyword == keyword) return static_cast<int>(i) + 1;
  }
  // Numbers start at 1, which leaves 0 free to mean that no row has this keyword. A caller must
  // test for it before using the result minus 1 as a row index.
  return 0;
}

}  // namespace brisquel
