// The dispatcher and the commands it carries out itself.
#include "interp/dispatch.h"

#include <algorithm>
#include <vector>

#include "interp/command_table.h"
#include "interp/inline_commands.h"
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

ResultCode DispatchCommand(Machine& machine, Statement& statement) {
  if (machine.BreakPressed()) return kUserBreak;
  // Taken before the call: IF re-parses its nested command into `statement`.
  const uint16_t command = statement.command;
  ResultCode result = kCannotUse;
  if (command >= 1 && command <= kCommandCount) {
    result = CommandTable()[command - 1].handler(machine, statement);
  }
  // STOP's box may fail to show; the job ends after it all the same.
  if (command == cmd::kStop) machine.EndJob();
  if (machine.BreakPressed()) return kUserBreak;
  return result;
}

ResultCode EndCommand(Machine& machine, Statement&) {
  machine.EndJob();
  return kSuccess;
}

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

ResultCode Refused(Machine&, Statement&) {
  return kCannotUse;
}

ResultCode NotAvailableYet(Machine&, Statement&) {
  return kCannotUse;
}

}  // namespace brisquel
