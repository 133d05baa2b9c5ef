// Script windows: creating, drawing into and destroying them, and the
// commands that read window handles and titles into variables.
#include "commands/windows/script_windows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/arguments.h"
#include "host/bitmap_info.h"
#include "host/desktop.h"
#include "host/file_system.h"
#include "interp/machine.h"
#include "interp/window_lookup.h"

namespace brisquel {

namespace {

// A limit in bytes, not characters. CutUtf8 may keep fewer: after 253 single-byte letters a
// two-byte character would end at byte 255, so it is dropped whole.
constexpr size_t kMaxWindowTextBytes = 254;

struct Colour {
  std::string_view word;
  Rgb rgb;
};

// Both spellings of grey carry the same value. The search takes the first match, so the order
// matters only if a word is entered twice.
constexpr std::array<Colour, 10> kColours = {{
    {"BLACK", {0, 0, 0}},
    {"WHITE", {255, 255, 255}},
    {"GRAY", {128, 128, 128}},
    {"GREY", {128, 128, 128}},
    {"RED", {255, 0, 0}},
    {"ORANGE", {255, 128, 0}},
    {"YELLOW", {255, 255, 0}},
    {"GREEN", {0, 255, 0}},
    {"BLUE", {0, 0, 255}},
    {"PURPLE", {255, 0, 255}},
}};

// Compares whole words without regard to case, unlike the how-words of EXECUTE: REDDISH does not
// match RED. Returns nullptr for an unknown word; a match points into the static table and stays
// valid.
const Colour* FindColour(std::string_view word) {
  for (const Colour& colour : kColours) {
    if (EqualsIgnoreCase(colour.word, word)) return &colour;
  }
  return nullptr;
}

// A result argument: a handle variable or an element of the handle array.
bool IsHandleVariable(const Statement& statement, int i) {
  // The bound is checked before argVarType is read, so a missing argument simply counts as no
  // handle variable.
  if (i >= statement.argCount) return false;
  uint16_t type = statement.argVarType[i];
  return type == var_type::kHandle || type == var_type::kHandleElement;
}

// Writes to whatever variable type and index the argument carries, without a check. Callers must
// have had IsHandleVariable accept the same argument first.
void StoreHandle(Machine& machine, const Statement& statement, int i,
                 WindowHandle handle) {
  machine.vars.WriteHandle(statement.argVarType[i], statement.argVarIndex[i],
                           handle);
}

// A plain cast of the stored value. The caller has to check that the argument is of kind kHandle,
// since a number would convert just as well.
WindowHandle HandleArgument(const Statement& statement, int i) {
  return static_cast<WindowHandle>(statement.argValue[i]);
}

// The checks DISPLAYBITMAP and WRITETEXT share: at least four arguments,
// a handle, a string and two short numbers, and a window behind the handle.
ResultCode CheckDrawArguments(Machine& machine, const Statement& statement) {
  if (statement.argCount < 4) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kHandle) ||
      !statement.Is(1, ArgumentKind::kString) ||
      !statement.Is(2, ArgumentKind::kShortNumber) ||
      !statement.Is(3, ArgumentKind::kShortNumber)) {
    return kInvalidParameter;
  }
  // The window is checked last, so a wrongly typed argument gives kInvalidParameter even when the
  // handle is stale as well.
  if (!machine.host.desktop.IsWindow(HandleArgument(statement, 0))) {
    return kNoWindowWithHandle;
  }
  return kSuccess;
}

// Reads the BMP file into `bitmap`, cut to the size its header states.
ResultCode LoadBitmapFile(Machine& machine, std::string_view name,
                          std::string* bitmap) {
  LoadedFile file;
  // The size is tested here as well as the error, so an empty file is reported like an unreadable
  // one. Past this point the size is above zero, and empty bytes can only mean that the contents
  // were not taken in.
  if (machine.host.files.ReadWholeFile(name, kMaxBitmapFileBytes, &file) !=
          dos_error::kNone ||
      file.size == 0) {
    return kDosError;
  }
  if (file.bytes.empty()) return kBufferAllocation;  // over the limit
  BmpFileHeader header;
  if (!ReadBmpFileHeader(file.bytes, &header)) return kInvalidBitmap;
  // A small file is refused too when its header claims more than the limit, as with a stated size
  // of 0xFFFFFFF0.
  if (header.file_size > kMaxBitmapFileBytes) return kBufferAllocation;
  // The minimum makes this resize only ever shrink. A header stating 70000 leaves a shorter file
  // whole, while one stating 40 cuts the file to 40 bytes.
  file.bytes.resize(std::min<size_t>(file.bytes.size(), header.file_size));
  BitmapInfo info;
  // Parsed after the cut, so the check sees exactly the bytes that will be drawn. The parsed info
  // itself is not used further; only success counts.
  if (!ReadBitmapInfo(file.bytes, &info)) return kInvalidBitmap;
  *bitmap = std::move(file.bytes);
  return kSuccess;
}

}  // namespace

ResultCode CreateWindowCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 5) return kMissingParameter;
  if (!IsHandleVariable(statement, 0)) return kInvalidParameter;
  for (int i = 1; i < 5; ++i) {
    if (!statement.Is(i, ArgumentKind::kShortNumber)) return kInvalidParameter;
  }
  int32_t x = statement.argValue[1];
  int32_t y = statement.argValue[2];
  // The edges of a Rect are inclusive, hence the - 1: x 100 with width 200 gives a right edge of
  // 299. The operands have passed the short number check, so the sums fit in int32_t.
  Rect rect{x, y, x + statement.argValue[3] - 1, y + statement.argValue[4] - 1};
  Desktop& desktop = machine.host.desktop;
  // The active window is read before the new one exists. Showing the window first would make it
  // active, and it could no longer find its owner this way.
  WindowHandle window = machine.host.script_windows.CreateScriptWindow(
      rect, desktop.ActiveWindow());
  if (window == 0) return kCreateWindowFailed;
  desktop.ShowWindow(window, ShowCommand::kShow);
  // Stored only once the window exists, so each failure above leaves the script's variable as it
  // was.
  StoreHandle(machine, statement, 0, window);
  return kSuccess;
}

ResultCode DisplayBitmapCommand(Machine& machine, Statement& statement) {
  if (ResultCode code = CheckDrawArguments(machine, statement);
      code != kSuccess) {
    return code;
  }
  std::string_view name = Text(machine, statement, 1);
  // Comes after the shared checks, so a gone window is reported before an empty name.
  if (name.empty()) return kEmptyString;
  std::string bitmap;
  if (ResultCode code = LoadBitmapFile(machine, name, &bitmap);
      code != kSuccess) {
    return code;
  }
  Desktop& desktop = machine.host.desktop;
  WindowHandle window = HandleArgument(statement, 0);
  if (machine.host.script_windows.DrawBitmap(window, statement.argValue[2],
                                             statement.argValue[3], bitmap)) {
    return kSuccess;
  }
  // The window can have gone while the file was read; otherwise the
  // desktop could not decode what the header checks let through.
  return desktop.IsWindow(window) ? kInvalidBitmap : kNoWindowWithHandle;
}

// The desktop and the program's own main window name windows, so they get
// the success any window gets, but they are never destroyed: without them
// nothing would be left to run the script in.
ResultCode DestroyWindowCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kHandle)) return kInvalidParameter;
  Desktop& desktop = machine.host.desktop;
  WindowHandle window = HandleArgument(statement, 0);
  // Checked before the two kept windows are compared, so destroying the same window twice gives
  // kNoWindowWithHandle the second time.
  if (!desktop.IsWindow(window)) return kNoWindowWithHandle;
  if (window == desktop.DesktopWindow() || window == desktop.MainWindow()) {
    return kSuccess;
  }
  return machine.host.script_windows.DestroyWindow(window) ? kSuccess
                                                           : kInvalidParameter;
}

ResultCode WriteTextCommand(Machine& machine, Statement& statement) {
  if (ResultCode code = CheckDrawArguments(machine, statement);
      code != kSuccess) {
    return code;
  }
  // The text may be empty, unlike the file name of DISPLAYBITMAP. CheckDrawArguments has already
  // seen the window, so a failed draw is reported as the window having gone since.
  bool drawn = machine.host.script_windows.DrawText(
      HandleArgument(statement, 0), statement.argValue[2],
      statement.argValue[3], Text(machine, statement, 1));
  return drawn ? kSuccess : kNoWindowWithHandle;
}

ResultCode GetHandleCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!IsHandleVariable(statement, 0)) return kInvalidParameter;
  Desktop& desktop = machine.host.desktop;
  // Serves the form without a title. When a title is given, the result of the search replaces it,
  // and a failed search returns instead of falling back to the active window.
  WindowHandle window = desktop.ActiveWindow();
  if (statement.argCount > 1) {
    if (!statement.Is(1, ArgumentKind::kString)) return kInvalidParameter;
    std::string_view title = Text(machine, statement, 1);
    if (title.empty()) return kEmptyString;
    window = FindWindowByTitle(desktop, title);
    if (window == 0) return kNoWindowWithTitle;
  }
  StoreHandle(machine, statement, 0, window);
  return kSuccess;
}

ResultCode GetTextCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  // The second argument is judged by its variable type, not its kind, because it receives the
  // title: a quoted text is refused.
  if (!statement.Is(0, ArgumentKind::kHandle) ||
      !IsStringVariable(statement.argVarType[1])) {
    return kInvalidParameter;
  }
  Desktop& desktop = machine.host.desktop;
  WindowHandle window = HandleArgument(statement, 0);
  if (!desktop.IsWindow(window)) return kNoWindowWithHandle;
  std::string title = desktop.WindowText(window);
  // A title that cannot be stored leaves the variable as it was.
  machine.vars.StoreStringResult(statement.argVarType[1],
                                 statement.argVarIndex[1],
                                 CutUtf8(title, kMaxWindowTextBytes));
  return kSuccess;
}

ResultCode PaintWindowCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kHandle) ||
      !statement.Is(1, ArgumentKind::kBareWord)) {
    return kInvalidParameter;
  }
  // Looked up before the window is touched, so an unknown colour gives kInvalidParameter even for
  // a stale handle.
  const Colour* colour = FindColour(Text(machine, statement, 1));
  if (colour == nullptr) return kInvalidParameter;
  // There is no IsWindow call before this one; a false result from FillWindow is what reports a
  // missing window.
  bool painted = machine.host.script_windows.FillWindow(
      HandleArgument(statement, 0), colour->rgb);
  return painted ? kSuccess : kNoWindowWithHandle;
}

ResultCode GetDesktopCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!IsHandleVariable(statement, 0)) return kInvalidParameter;
  StoreHandle(machine, statement, 0, machine.host.desktop.DesktopWindow());
  return kSuccess;
}

}  // namespace brisquel
