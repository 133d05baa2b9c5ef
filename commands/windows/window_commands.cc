// Show commands, Move and Size, and placement.
#include "commands/windows/window_commands.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "host/desktop.h"
#include "interp/machine.h"
#include "interp/window_lookup.h"

namespace brisquel {

namespace {

enum class ShowAction { kActivate, kShow, kClose };

struct ShowRow {
  ShowVariant variant;
  ShowAction action;
  ShowCommand show;  // for kShow
};

// Act reads `show` only in rows whose action is kShow, so the kHide in the kClose and kActivate
// rows has no effect.
constexpr std::array<ShowRow, 8> kShowRows = {{
    {ShowVariant::kMaximize, ShowAction::kShow, ShowCommand::kShowMaximized},
    {ShowVariant::kWindow, ShowAction::kShow, ShowCommand::kShowNormal},
    {ShowVariant::kMinimize, ShowAction::kShow, ShowCommand::kShowMinimized},
    {ShowVariant::kClose, ShowAction::kClose, ShowCommand::kHide},
    {ShowVariant::kActivate, ShowAction::kActivate, ShowCommand::kHide},
    {ShowVariant::kHide, ShowAction::kShow, ShowCommand::kHide},
    {ShowVariant::kUnhide, ShowAction::kShow, ShowCommand::kShow},
    {ShowVariant::kRestore, ShowAction::kShow, ShowCommand::kRestore},
}};

// Returns a pointer into the constant table, valid for the whole run, or nullptr for a variant
// without a row, such as 0.
const ShowRow* FindShowRow(ShowVariant variant) {
  for (const ShowRow& row : kShowRows) {
    if (row.variant == variant) return &row;
  }
  return nullptr;
}

// The window argument `i` names by a title or a handle. Returns kSuccess,
// 4 for an empty title, 101 when no window has the title, or 2 for an
// argument of any other kind.
ResultCode WindowOfArgument(Machine& machine, const Statement& statement, int i,
                            WindowHandle* window) {
  if (statement.Is(i, ArgumentKind::kHandle)) {
    *window = static_cast<WindowHandle>(statement.argValue[i]);
    return kSuccess;
  }
  // Numbers and bare words are refused here, before the argument is read as an atom.
  if (!statement.Is(i, ArgumentKind::kString)) return kInvalidParameter;
  std::string_view title = machine.atoms.Name(statement.Atom(i));
  // Titles are matched by their beginning, and an empty string begins every title, so it is
  // refused before the search.
  if (title.empty()) return kEmptyString;
  *window = FindWindowByTitle(machine.host.desktop, title);
  // A failed search leaves 0 in `*window`; both callers return the code before they would use it.
  return *window == 0 ? kNoWindowWithTitle : kSuccess;
}

// The desktop's answers are dropped, so a handle that names no window still ends in kSuccess.
void Act(Desktop& desktop, const ShowRow& row, WindowHandle target) {
  switch (row.action) {
    case ShowAction::kActivate: desktop.SetActiveWindow(target); break;
    case ShowAction::kShow: desktop.ShowWindow(target, row.show); break;
    case ShowAction::kClose: desktop.PostClose(target); break;
  }
}

// Rect's right and bottom edges belong to the window, hence the - 1: 200 x 100 at (5, -7) gives
// right 204 and bottom 92.
void Place(Desktop& desktop, WindowHandle window, int32_t left, int32_t top,
           int32_t width, int32_t height) {
  desktop.MoveWindow(window,
                     Rect{left, top, left + width - 1, top + height - 1});
}

}  // namespace

ResultCode ShowCommandHandler(Machine& machine, Statement& statement) {
  const ShowRow* row = FindShowRow(statement.As<ShowVariant>());
  if (row == nullptr) return kCannotUse;
  Desktop& desktop = machine.host.desktop;
  WindowHandle target = desktop.ActiveWindow();
  if (statement.argCount > 0) {
    ResultCode found = WindowOfArgument(machine, statement, 0, &target);
    if (found != kSuccess) return found;
  }
  Act(desktop, *row, target);
  return kSuccess;
}

ResultCode MoveSizeHandler(Machine& machine, Statement& statement) {
  // A title alone ends here; a title with one number passes and fails the number test below.
  if (statement.argCount < 2) return kMissingParameter;
  Desktop& desktop = machine.host.desktop;
  WindowHandle target = desktop.ActiveWindow();
  int first = 0;
  if (statement.Is(0, ArgumentKind::kString) ||
      statement.Is(0, ArgumentKind::kHandle)) {
    ResultCode found = WindowOfArgument(machine, statement, 0, &target);
    if (found != kSuccess) return found;
    first = 1;
  }
  // Skips one bare word, whatever it says; a second one fails the number test. After a title and a
  // word the numbers are arguments 2 and 3, with neither they are 0 and 1.
  if (statement.Is(first, ArgumentKind::kBareWord)) ++first;  // "TO"
  if (!statement.Is(first, ArgumentKind::kShortNumber) ||
      !statement.Is(first + 1, ArgumentKind::kShortNumber)) {
    return kInvalidParameter;
  }
  const int32_t x_or_width = statement.argValue[first];
  const int32_t y_or_height = statement.argValue[first + 1];
  Rect rect;
  // Handles are not validated: a window that is not there is left alone.
  if (!desktop.GetWindowRect(target, &rect)) return kSuccess;
  // For a 200 x 100 window at (10, 20), MOVE 5 -7 passes on 200 x 100 and SIZE 300 1 passes on
  // (10, 20).
  if (statement.As<MoveSizeVariant>() == MoveSizeVariant::kMove) {
    Place(desktop, target, x_or_width, y_or_height, rect.Width(),
          rect.Height());
  } else {
    Place(desktop, target, rect.left, rect.top, x_or_width, y_or_height);
  }
  return kSuccess;
}

ResultCode PlacementHandler(Machine& machine, Statement& statement) {
  Desktop& desktop = machine.host.desktop;
  WindowHandle target = desktop.ActiveWindow();
  Rect rect;
  // Without an active window there is no rectangle to read, and the command succeeds without
  // moving anything.
  if (!desktop.GetWindowRect(target, &rect)) return kSuccess;
  const int32_t screen_width = desktop.ScreenWidth();
  const int32_t screen_height = desktop.ScreenHeight();
  const int32_t width = rect.Width();
  const int32_t height = rect.Height();
  // Both start at the present corner, so LEFT and RIGHT keep the top, and TOP and BOTTOM keep the
  // left.
  int32_t left = rect.left;
  int32_t top = rect.top;
  // Integer division truncates towards zero, so a window larger than the
  // screen gets a negative position, half its excess on each side.
  switch (statement.As<Placement>()) {
    case Placement::kCenter:
      left = (screen_width - width) / 2;
      top = (screen_height - height) / 2;
      break;
    case Placement::kLeft: left = 0; break;
    // On a 640-wide screen a 200-wide window gets left 440, so its right edge is 639, the last
    // column.
    case Placement::kRight: left = screen_width - width; break;
    case Placement::kTop: top = 0; break;
    case Placement::kBottom: top = screen_height - height; break;
    default: return kCannotUse;
  }
  Place(desktop, target, left, top, width, height);
  return kSuccess;
}

}  // namespace brisquel
