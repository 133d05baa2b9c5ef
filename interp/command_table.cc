// The command keywords in command-number order (row i is command i + 1) with
// the handler that serves each.
#include "interp/command_table.h"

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
constexpr std::array<CommandEntry, kCommandCount> kCommands = {{
    {"EXECUTE", ExecuteCommand},  // 1
    {"SIZE", MoveSizeHandler},
    {"MOVE", MoveSizeHandler},
    {"MAXIMIZE", ShowCommandHandler},
    {"WINDOW", ShowCommandHandler},
    {"MINIMIZE", ShowCommandHandler},
    {"CLOSE", ShowCommandHandler},
    {"SETDIRECTORY", ChangeDirectoryCommand},
    {"IF", IfCommand},
    {"GOTO", GotoCommand},
    {"ALERT", MessageBoxCommand},  // 11
    {"ASK", MessageBoxCommand},
    {"QUERY", MessageBoxCommand},
    {"MESSAGE", MessageBoxCommand},
    {"SENDKEYS", SendKeysHandler},
    {"BEEP", BeepHandler},
    {"WAIT", WaitHandler},
    {"ACTIVATE", ShowCommandHandler},
    // The dispatcher ends the job after STOP whatever its handler returns.
    {"STOP", MessageBoxCommand},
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
    {"HIDE", ShowCommandHandler},
    {"UNHIDE", ShowCommandHandler},
    {"SETEXEC", Refused},
    {"GETEXEC", Refused},
    {"RUN", ExecuteCommand},
    {"KEYON", LightHandler},
    {"KEYOFF", LightHandler},
    {"TOGGLE", LightHandler},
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
    {"CENTER", PlacementHandler},  // 71
    {"LEFT", PlacementHandler},
    {"RIGHT", PlacementHandler},
    {"TOP", PlacementHandler},
    {"BOTTOM", PlacementHandler},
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
    {"RESTORE", ShowCommandHandler},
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
    {"MDIMAXIMIZE", MdiHandler},
    {"MDIMINIMIZE", Refused},  // 111
    {"MDIRESTORE", MdiHandler},
    {"MDITILE", MdiHandler},
    {"MDICASCADE", MdiHandler},
    {"MDIALIGN", MdiHandler},
    {"MD", MakeDirectoryCommand},
    {"HOOKBREAK", Refused},
    {"RENAME", RenameCommand},
    {"DELETE", DeleteCommand},
    {"GETCHAR", GetCharHandler},
    {"FOCUSON", FocusOnHandler},  // 121
}};

// Command numbers count from 1 and rows from 0, hence the subtraction: command 9 is looked up in
// row 8. The number must lie in 1 to kCommandCount. The uses below are static_asserts, where an
// index outside the array stops the build.
constexpr bool NumberIs(uint16_t command, std::string_view keyword) {
  return kCommands[command - 1].keyword == keyword;
}
// An initializer list shorter than kCommandCount compiles, and the rows left over at the end are
// value-initialized with an empty keyword. Looking for an empty keyword is therefore how a dropped
// row is noticed. A row too many is already rejected by the array type.
constexpr bool AllRowsFilled() {
  for (const CommandEntry& entry : kCommands) {
    if (entry.keyword.empty()) return false;
  }
  return true;
}
static_assert(AllRowsFilled(), "a missing row would shift every number");
// Pins the far end of the table, so together with the check above the list has its full length and
// still ends in the expected keyword.
static_assert(NumberIs(kCommandCount, "FOCUSON"));
// The cmd constants are written by hand in the header, apart from the table. These checks stop the
// build when rows are inserted, removed or swapped so that one of the constants points at another
// keyword. A constant added to cmd needs its own check here.
static_assert(NumberIs(cmd::kIf, "IF") && NumberIs(cmd::kStop, "STOP") &&
              NumberIs(cmd::kEnd, "END") && NumberIs(cmd::kNext, "NEXT"));

// Rows grouped by the first letter of their keyword, each group in table
// order: group L is rows[start[L] .. start[L + 1]).
struct LetterIndex {
  // Zero-based row indexes, not command numbers. A byte is wide enough for the 121 rows; a table
  // of more than 256 rows would need a wider type.
  std::array<uint8_t, kCommandCount> rows{};
  // One entry for each letter and a last one that closes group Z, so that start[L + 1] can be read
  // for every letter.
  std::array<uint8_t, 27> start{};
};

// BuildLetterIndex files a row under 'A' to 'Z' only, so a keyword that began with anything else
// would be in no group and a lookup by letter would miss it. Reading keyword[0] relies on no
// keyword being empty, which AllRowsFilled checks.
constexpr bool EveryKeywordBeginsWithACapital() {
  for (const CommandEntry& entry : kCommands) {
    if (entry.keyword[0] < 'A' || entry.keyword[0] > 'Z') return false;
  }
  return true;
}
static_assert(EveryKeywordBeginsWithACapital());

// Scans the whole table once for each letter, which keeps table order inside a group and costs
// nothing at run time because the result is a constant. Group A gets rows 10, 11, 17, 29, 62 and
// 80 (ALERT, ASK, ACTIVATE, ALIGN, ARRAYBOX, ALLOW), so start[0] is 0 and start[1] is 6.
constexpr LetterIndex BuildLetterIndex() {
  LetterIndex index;
  size_t next = 0;
  for (int letter = 0; letter < 26; ++letter) {
    // Set before the rows are scanned, so a letter without keywords, such as J, starts where the
    // next letter starts and its range is empty.
    index.start[letter] = static_cast<uint8_t>(next);
    for (size_t row = 0; row < kCommands.size(); ++row) {
      if (kCommands[row].keyword[0] == 'A' + letter) {
        index.rows[next++] = static_cast<uint8_t>(row);
      }
    }
  }
  index.start[26] = static_cast<uint8_t>(next);
  return index;
}

constexpr LetterIndex kByLetter = BuildLetterIndex();
// A row matches at most one letter, so the total reaches kCommandCount only if each row was placed
// exactly once.
static_assert(kByLetter.start[26] == kCommandCount);

}  // namespace

// The span points at the constant table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const CommandEntry> CommandTable() {
  return kCommands;
}

// Returns row indexes into CommandTable(); the command number is the row plus 1. For 'b' the
// letter is 1, the range is rows[6..9), and it holds 15, 57 and 74: BEEP, BREAK and BOTTOM.
std::span<const uint8_t> CommandRowsBeginningWith(char c) {
  // Setting bit 0x20 turns a capital into its small letter and leaves small letters alone. The
  // neighbours of the capitals still fall outside the range: '@' gives -1 and '[' gives 26.
  const int letter = (c | 0x20) - 'a';
  if (letter < 0 || letter >= 26) return {};
  const auto begin = kByLetter.rows.begin();
  return {begin + kByLetter.start[letter], begin + kByLetter.start[letter + 1]};
}

}  // namespace brisquel
