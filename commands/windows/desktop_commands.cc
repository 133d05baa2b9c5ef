// PREVAPP, NEXTAPP, ALIGN and SHUTDOWN.
#include "commands/windows/desktop_commands.h"

#include <algorithm>
#include <vector>

#include "host/desktop.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// A window PREVAPP and NEXTAPP may switch to: titled and not our own.
bool IsOtherApplication(Desktop& desktop, WindowHandle window) {
  return window != desktop.MainWindow() && !desktop.WindowText(window).empty();
}

template <typename Iterator>
void ActivateFirstApplication(Desktop& desktop, Iterator begin, Iterator end) {
  auto found = std::find_if(begin, end, [&desktop](WindowHandle window) {
    return IsOtherApplication(desktop, window);
  });
  if (found != end) desktop.SetActiveWindow(*found);
}

}  // namespace

// Walks the Z order from the bottom towards the top.
ResultCode PrevAppCommand(Machine& machine, Statement&) {
  Desktop& desktop = machine.host.desktop;
  std::vector<WindowHandle> windows = desktop.TopLevelWindows();
  ActivateFirstApplication(desktop, windows.rbegin(), windows.rend());
  return kSuccess;
}

// Walks the Z order downwards from the window below our own.
ResultCode NextAppCommand(Machine& machine, Statement&) {
  Desktop& desktop = machine.host.desktop;
  std::vector<WindowHandle> windows = desktop.TopLevelWindows();
  auto main = std::find(windows.begin(), windows.end(), desktop.MainWindow());
  if (main == windows.end()) return kSuccess;
  ActivateFirstApplication(desktop, main + 1, windows.end());
  return kSuccess;
}

ResultCode AlignCommand(Machine& machine, Statement&) {
  machine.host.desktop.ArrangeIconicWindows();
  return kSuccess;
}

// Succeeds either way: when the session stays up the script goes on.
ResultCode ShutDownCommand(Machine& machine, Statement& statement) {
  uint16_t code = statement.Is(0, ArgumentKind::kShortNumber)
                      ? static_cast<uint16_t>(statement.argValue[0])
                      : 0;
  if (machine.host.desktop.EndSession(code)) machine.EndJob();
  return kSuccess;
}

}  // namespace brisquel
