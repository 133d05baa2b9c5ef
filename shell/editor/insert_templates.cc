/*
 * Holds the script commands and keywords that the editor can insert, as constant tables, and looks
 * them up by id. Each row carries an id, a caption, the text to insert and a family, where a null
 * text stands for the caption itself. The rows are gathered into three menus, each paired with the
 * families that occur in it. InsertMenus hands out that whole structure, FamilyTitle gives the
 * caption for a family, and FindInsertItem leads from an id back to its row. Nothing here changes
 * at run time, so the functions need no set-up and can be called in any order.
 */
#include "shell/editor/insert_templates.h"

namespace brisquel {
namespace {

// Captions are the keywords in mixed case; in a template, [x] is required
// and {x} optional. GetDesktop takes no arguments worth naming, so it
// inserts its caption.
constexpr InsertItem kCommandsAToM[] = {
    {201, "Activate", "Activate [string]", false, InsertFamily::kWindows},
    {202, "Alert", "Alert [string] {string} {options}", false,
     InsertFamily::kDialogs},
    {203, "Align", nullptr, false, InsertFamily::kWindows},
    {204, "ArrayBox",
     "ArrayBox [string] {string} [integer] [integer] [integer] {integer}",
     false, InsertFamily::kDialogs},
    {205, "Ask", "Ask [string variable] [string] {string} {options}", false,
     InsertFamily::kDialogs},
    {206, "Beep", "Beep [integer]", false, InsertFamily::kSystem},
    {207, "Bottom", nullptr, false, InsertFamily::kWindows},
    {208, "Break", nullptr, false, InsertFamily::kFlow},
    {209, "Call", "Call [string]", false, InsertFamily::kFlow},
    {210, "CD", "CD [string]", false, InsertFamily::kFiles},
    {211, "Center", nullptr, false, InsertFamily::kWindows},
    {212, "Close", "Close {string}", false, InsertFamily::kWindows},
    {302, "ChDir", "ChDir [string]", false, InsertFamily::kFiles},
    {273, "ChooseMenu", "ChooseMenu [integer] [integer] {integer} ...", false,
     InsertFamily::kWindows},
    {274, "CommFileBox",
     "CommFileBox [FILENAME [string variable] | PATHNAME [string variable]] "
     "[OPEN | SAVE] [string] {string}",
     false, InsertFamily::kDialogs},
    {284, "Continue", nullptr, true, InsertFamily::kFlow},
    {213, "Copy", "Copy [string] {string}", false, InsertFamily::kFiles},
    {275, "CreateWindow",
     "CreateWindow [handle] [integer] [integer] [integer] [integer]", false,
     InsertFamily::kScriptWindows},
    {285, "DDEExec", "DDEExec [string] [string] [string]", false,
     InsertFamily::kSystem},
    {286, "DDEPeek", "DDEPeek [string] [string] [string] [string variable]",
     false, InsertFamily::kSystem},
    {287, "DDEPoke", "DDEPoke [string] [string] [string] [string]", false,
     InsertFamily::kSystem},
    {215, "Del", "Del [string]", false, InsertFamily::kFiles},
    {216, "Delete", "Delete [string]", false, InsertFamily::kFiles},
    {276, "DestroyWindow", "DestroyWindow [handle]", false,
     InsertFamily::kScriptWindows},
    {278, "DisplayBitmap",
     "DisplayBitmap [handle] [string] [integer] [integer]", false,
     InsertFamily::kScriptWindows},
    {219, "End", nullptr, false, InsertFamily::kFlow},
    {288, "ErrOff", nullptr, false, InsertFamily::kFlow},
    {220, "Execute", "Execute [string] {how}", false, InsertFamily::kSystem},
    {222, "FileFill", "FileFill [string] [integer] {integer}", false,
     InsertFamily::kFiles},
    {223, "Flash", "Flash [string]", false, InsertFamily::kWindows},
    {300, "FocusOn", "FocusOn [string]", true, InsertFamily::kWindows},
    {224, "For", "For [integer variable] [integer] [integer] {integer}", false,
     InsertFamily::kFlow},
    {225, "GetClipboard", "GetClipboard [integer] {intger}", false,
     InsertFamily::kSystem},
    {289, "GetConnection", "GetConnection [string] [string variable]", false,
     InsertFamily::kSystem},
    {282, "GetDesktop", nullptr, false, InsertFamily::kScriptWindows},
    {226, "GetEntry", "GetEntry [string] [string] [string variable] [string]",
     false, InsertFamily::kFiles},
    {299, "GetKey", "GetKey [string variable]", false,
     InsertFamily::kKeysAndMouse},
    {279, "GetHandle", "GetHandle [handle] [string]", false,
     InsertFamily::kScriptWindows},
    {280, "GetText", "GetText [handle] [string variable]", false,
     InsertFamily::kScriptWindows},
    {227, "Goto", "Goto [label]", false, InsertFamily::kFlow},
    {291, "Handle", nullptr, false, InsertFamily::kFlow},
    {228, "Hide", "Hide [string]", false, InsertFamily::kWindows},
    {229, "If", "If [condition] {THEN} [command]", false, InsertFamily::kFlow},
    {230, "Input", "Input [string variable] [string] {string}", false,
     InsertFamily::kDialogs},
    {231, "KeyOff", "KeyOff [LED-Key]", false, InsertFamily::kKeysAndMouse},
    {232, "KeyOn", "KeyOn [LED-Key]", true, InsertFamily::kKeysAndMouse},
    {233, "Left", nullptr, false, InsertFamily::kWindows},
    {235, "Match", "Match [string] [string variable]", false,
     InsertFamily::kFiles},
    {236, "Maximize", nullptr, false, InsertFamily::kWindows},
    {237, "MD", "MD [string]", false, InsertFamily::kFiles},
    {306, "MDIAlign", nullptr, false, InsertFamily::kWindows},
    {305, "MDICascade", nullptr, false, InsertFamily::kWindows},
    {307, "MDIMaximize", nullptr, false, InsertFamily::kWindows},
    {308, "MDIRestore", nullptr, false, InsertFamily::kWindows},
    {309, "MDITile", nullptr, false, InsertFamily::kWindows},
    {238, "Message", "Message [string] {string} {options}", false,
     InsertFamily::kDialogs},
    {239, "MkDir", "MkDir [string]", false, InsertFamily::kFiles},
    {240, "Minimize", nullptr, false, InsertFamily::kWindows},
    {298, "Mouse", "Mouse {MOVE [integer] [integer]} -or- {[button] [what]}",
     false, InsertFamily::kKeysAndMouse},
    {242, "Move", "Move [integer] [integer]", false, InsertFamily::kWindows},
};
// Rows run roughly by caption while the ids do not: 292 comes first and 243 third. Lookup goes by
// id alone, so a row can move without harm to it, but a new row needs an id that no other table
// uses. The two command tables take theirs from 201 to 309. The window's own menu ids start at
// 1501 and go through the same Command(int), so the two ranges must stay apart as well. "Wait
// Until" is a row of its own beside "Wait", with the space as part of its caption.
constexpr InsertItem kCommandsNToZ[] = {
    {292, "NetConnect", "NetConnect [string] [string] {string}", false,
     InsertFamily::kSystem},
    {293, "NetDisconnect", "NetDisconnect [string]", false,
     InsertFamily::kSystem},
    {243, "Next", nullptr, false, InsertFamily::kFlow},
    {244, "NextApp", nullptr, false, InsertFamily::kWindows},
    {294, "OnErr", "OnErr [integer]", false, InsertFamily::kFlow},
    {281, "PaintWindow", "PaintWindow [handle] [color text]", false,
     InsertFamily::kScriptWindows},
    {245, "PlaySound", "PlaySound [string] {how}", false,
     InsertFamily::kSystem},
    {246, "PrevApp", nullptr, false, InsertFamily::kWindows},
    {247, "Query", "Query [variable] [string] {string} {options}", false,
     InsertFamily::kDialogs},
    {248, "RD", "RD [string]", false, InsertFamily::kFiles},
    {249, "ReadFrom", "ReadFrom [string] [integer] {integer}", false,
     InsertFamily::kFiles},
    {250, "Remove", "Remove [string]", false, InsertFamily::kFiles},
    {251, "Ren", "Ren [string] [string]", false, InsertFamily::kFiles},
    {252, "Rename", "Rename [string] [string]", true, InsertFamily::kFiles},
    {303, "Restore", "Restore {string}", false, InsertFamily::kWindows},
    {296, "Retry", nullptr, false, InsertFamily::kFlow},
    {253, "Right", nullptr, false, InsertFamily::kWindows},
    {254, "RmDir", "RmDir [string]", false, InsertFamily::kFiles},
    {255, "Run", "Run [string] {how}", false, InsertFamily::kSystem},
    {256, "Send", "Send [string]", false, InsertFamily::kKeysAndMouse},
    {257, "SendKeys", "SendKeys [string]", false, InsertFamily::kKeysAndMouse},
    {283, "SetAttr", "SetAttr [string] [attribute text] {attribute text}...",
     false, InsertFamily::kFiles},
    {258, "SetClipboard", "SetClipboard [integer] {integer}", false,
     InsertFamily::kSystem},
    {259, "SetDirectory", "SetDirectory [string]", false, InsertFamily::kFiles},
    {260, "SetEntry", "SetEntry [string] [string] [string] [string]", false,
     InsertFamily::kFiles},
    {261, "ShutDown", "ShutDown {integer}", false, InsertFamily::kSystem},
    {262, "Size", "Size [integer] [integer]", true, InsertFamily::kWindows},
    {263, "Stop", "Stop {string}", false, InsertFamily::kFlow},
    {264, "TitleFill", "TitleFill [integer] {integer}", false,
     InsertFamily::kWindows},
    {265, "Toggle", "Toggle [LED-Key]", false, InsertFamily::kKeysAndMouse},
    {266, "Top", nullptr, false, InsertFamily::kWindows},
    {268, "Unhide", "Unhide [string]", false, InsertFamily::kWindows},
    {269, "Wait", "Wait {integer}", false, InsertFamily::kFlow},
    {272, "Wait Until", "Wait Until [string] [what]", false,
     InsertFamily::kFlow},
    {270, "Window", nullptr, false, InsertFamily::kWindows},
    {277, "WriteText", "WriteText [handle] [string]", false,
     InsertFamily::kScriptWindows},
    {271, "WriteTo", "WriteTo [string] [integer] {integer}", false,
     InsertFamily::kFiles},
};
// The ids form two runs, 401 to 426 and 501 to 519, clear of those of the commands. A caption does
// not identify a row: "Left" is 233 as a window command with no template, and 507 here, where it
// inserts "Left [string] [integer]". "Right" is likewise both 253 and 512. Code that needs one
// certain item must therefore go by id. Keywords that take arguments have a template, such as "Mid
// [string] [integer] [integer]"; the others, such as "CPU", insert the bare caption.
constexpr InsertItem kKeywords[] = {
    {519, "ActiveChild", nullptr, false, InsertFamily::kWindows},
    {501, "ActiveWindow", nullptr, false, InsertFamily::kWindows},
    {502, "ANSI", "ANSI [integer]", false, InsertFamily::kText},
    {503, "Clipboard", nullptr, false, InsertFamily::kSystem},
    {504, "CPU", nullptr, false, InsertFamily::kSystem},
    {505, "Date", nullptr, false, InsertFamily::kDateAndTime},
    {401, "Day", nullptr, false, InsertFamily::kDateAndTime},
    {402, "DOSVer", nullptr, false, InsertFamily::kSystem},
    {426, "ErrVal", nullptr, false, InsertFamily::kSystem},
    {403, "BSQVer", nullptr, false, InsertFamily::kSystem},
    {404, "Files", nullptr, false, InsertFamily::kFiles},
    {405, "GetAttr", "GetAttr [string]", false, InsertFamily::kFiles},
    {506, "GetDirectory", nullptr, false, InsertFamily::kFiles},
    {406, "Height", nullptr, false, InsertFamily::kWindows},
    {407, "Hour", nullptr, false, InsertFamily::kDateAndTime},
    {408, "IsMax", nullptr, false, InsertFamily::kWindows},
    {409, "IsMin", nullptr, false, InsertFamily::kWindows},
    {410, "IsOpen", "IsOpen [string]", false, InsertFamily::kWindows},
    {411, "IsWin", nullptr, false, InsertFamily::kWindows},
    {516, "LEDs", nullptr, false, InsertFamily::kSystem},
    {507, "Left", "Left [string] [integer]", false, InsertFamily::kText},
    {412, "Length", "Length [string]", false, InsertFamily::kText},
    {413, "Lines", nullptr, false, InsertFamily::kSystem},
    {508, "Lowercase", "Lowercase [string]", true, InsertFamily::kText},
    {509, "Mid", "Mid [string] [integer] [integer]", false,
     InsertFamily::kText},
    {414, "Minutes", nullptr, false, InsertFamily::kDateAndTime},
    {510, "Mode", nullptr, false, InsertFamily::kSystem},
    {415, "Month", nullptr, false, InsertFamily::kDateAndTime},
    {416, "NumApps", nullptr, false, InsertFamily::kWindows},
    {511, "Parameters", nullptr, false, InsertFamily::kSystem},
    {512, "Right", "Right [string] [integer]", false, InsertFamily::kText},
    {417, "SCRH", nullptr, false, InsertFamily::kWindows},
    {418, "SCRW", nullptr, false, InsertFamily::kWindows},
    {419, "Seconds", nullptr, false, InsertFamily::kDateAndTime},
    {513, "SysDirectory", nullptr, false, InsertFamily::kFiles},
    {517, "TempFileName", nullptr, false, InsertFamily::kFiles},
    {518, "Time", nullptr, false, InsertFamily::kDateAndTime},
    {514, "Uppercase", "Uppercase [string]", false, InsertFamily::kText},
    {420, "Weekday", nullptr, false, InsertFamily::kDateAndTime},
    {421, "Width", nullptr, false, InsertFamily::kWindows},
    {515, "WinDirectory", nullptr, false, InsertFamily::kFiles},
    {422, "WinVer", nullptr, false, InsertFamily::kSystem},
    {423, "XPos", nullptr, false, InsertFamily::kWindows},
    {424, "Year", nullptr, false, InsertFamily::kDateAndTime},
    {425, "YPos", nullptr, false, InsertFamily::kWindows},
};

// One list serves both command tables, because each of them has rows in all seven of these
// families. Text and date families are left out, as no command belongs to them. A command given a
// family that is not listed here would break the match between a menu's rows and its families, so
// extend the list together with the table.
constexpr InsertFamily kCommandFamilies[] = {
    InsertFamily::kWindows,      InsertFamily::kScriptWindows,
    InsertFamily::kDialogs,      InsertFamily::kFiles,
    InsertFamily::kKeysAndMouse, InsertFamily::kFlow,
    InsertFamily::kSystem,
};
// The families found among the keywords. Windows, files and system also occur among the commands,
// so a family alone does not tell which menu an item comes from. The order of this list is
// separate from the order of the rows.
constexpr InsertFamily kKeywordFamilies[] = {
    InsertFamily::kWindows, InsertFamily::kText,   InsertFamily::kDateAndTime,
    InsertFamily::kFiles,   InsertFamily::kSystem,
};

// Ties each table to its title and its families. The entries refer to the arrays above and take
// the lengths from them, so a new row needs no count changed here. The letter after & is the
// access key: C, Z and K, with Z for the second menu because C is taken by the first.
constexpr InsertMenu kMenus[] = {
    {"&Command (A-M)", kCommandsAToM, kCommandFamilies},
    {"Command (N-&Z)", kCommandsNToZ, kCommandFamilies},
    {"&Keyword", kKeywords, kKeywordFamilies},
};

}  // namespace

// The span points at constant data with static lifetime, so callers may keep it, and pointers to
// its items, for the whole run without owning anything.
std::span<const InsertMenu> InsertMenus() {
  return kMenus;
}

// The access keys differ across all nine titles (W, R, D, F, K, L, S, T, A), so families can share
// a menu without a clash. That is why some sit inside the word: Script Windows uses R because
// System has S, and Flow uses L because Files has F. Pick an unused letter for a new family. The
// switch has no default, which lets a compiler that checks switches warn about a family without a
// case.
const char* FamilyTitle(InsertFamily family) {
  switch (family) {
    case InsertFamily::kWindows: return "&Windows";
    case InsertFamily::kScriptWindows: return "Sc&ript Windows";
    case InsertFamily::kDialogs: return "&Dialogs";
    case InsertFamily::kFiles: return "&Files";
    case InsertFamily::kKeysAndMouse: return "&Keys and Mouse";
    case InsertFamily::kFlow: return "F&low";
    case InsertFamily::kSystem: return "&System";
    case InsertFamily::kText: return "&Text";
    case InsertFamily::kDateAndTime: return "D&ate and Time";
  }
  // Reached only by a value that matches no case. The result is then an empty string, so callers
  // never get null.
  return "";
}

// Goes through the menus in order and returns the first row with this id, which is why ids must be
// unique across the tables and not just within one. For 507 it passes both command tables and
// stops at the keyword "Left". The pointer refers to the constant table, so it stays valid and
// must not be deleted.
const InsertItem* FindInsertItem(int id) {
  for (const InsertMenu& menu : kMenus) {
    // Both loops bind by reference because the address of the row is returned; a copy made for the
    // loop would be gone by then.
    for (const InsertItem& item : menu.items) {
      if (item.id == id) return &item;
    }
  }
  // Null means that the id belongs to no insert item, as for 1501, the window's own New command.
  // Callers must check for it before they read the row.
  return nullptr;
}

}  // namespace brisquel
