// CHOOSEMENU and FOCUSON.
#include "commands/windows/menu_commands.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/text.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// How much of the script's text and of a control's text take part in the
// FocusOn comparison.
constexpr size_t kFocusTextBytes = 239;
constexpr size_t kControlTextBytes = 127;

const MenuItem* ItemAt(const std::vector<MenuItem>& menu, int32_t position) {
  if (position < 0 || static_cast<size_t>(position) >= menu.size()) {
    return nullptr;
  }
  return &menu[static_cast<size_t>(position)];
}

bool IsPopup(const MenuItem& item) {
  return !item.popup.empty();
}

bool IsCommandItem(const MenuItem& item) {
  return !IsPopup(item) && !item.separator && item.id != 0;
}

// The siblings of `window` (itself included), topmost first.
std::vector<WindowHandle> SiblingsOf(Desktop& desktop, WindowHandle window) {
  WindowHandle parent = desktop.Parent(window);
  return parent == 0 ? desktop.TopLevelWindows() : desktop.ChildWindows(parent);
}

}  // namespace

WindowHandle FindControlByText(Desktop& desktop, std::string_view text) {
  WindowHandle focus = desktop.FocusWindow();
  if (focus == 0) return 0;
  std::vector<WindowHandle> siblings = SiblingsOf(desktop, focus);
  auto from = std::find(siblings.begin(), siblings.end(), focus);
  if (from == siblings.end()) {
    // Not in its parent's list (a window in the middle of going): only the
    // focus window itself can match.
    siblings = {focus};
    from = siblings.begin();
  }
  for (auto it = from; it != siblings.end(); ++it) {
    std::string window_text = desktop.WindowText(*it);
    if (CutUtf8(window_text, kControlTextBytes) == text) return *it;
  }
  return 0;
}

ResultCode ChooseMenuHandler(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  for (int i = 0; i < statement.argCount; ++i) {
    if (!statement.Is(i, ArgumentKind::kShortNumber)) return kInvalidParameter;
  }
  Desktop& desktop = machine.host.desktop;
  WindowHandle window = desktop.ActiveWindow();
  std::vector<MenuItem> menu = desktop.MenuBar(window);
  const int last = statement.argCount - 1;
  for (int i = 0; i < last; ++i) {
    const MenuItem* item = ItemAt(menu, statement.argValue[i]);
    if (item == nullptr || !IsPopup(*item)) return kNoSuchMenu;
    // Copied out before `menu` is replaced, since `item` points into it.
    std::vector<MenuItem> popup = item->popup;
    menu = std::move(popup);
  }
  const MenuItem* item = ItemAt(menu, statement.argValue[last]);
  if (item == nullptr || !IsCommandItem(*item)) return kNoSuchMenu;
  desktop.SendMenuCommand(window, item->id);
  return kSuccess;
}

ResultCode FocusOnHandler(Machine& machine, Statement& statement) {
  if (statement.argCount == 0) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kString)) return kInvalidParameter;
  std::string_view text = machine.atoms.Name(statement.Atom(0));
  if (text.empty()) return kEmptyString;
  Desktop& desktop = machine.host.desktop;
  WindowHandle control =
      FindControlByText(desktop, CutUtf8(text, kFocusTextBytes));
  if (control == 0) return kNoWindowWithTitle;
  desktop.SetFocus(control);
  return kSuccess;
}

}  // namespace brisquel
