// MDIMAXIMIZE, MDIRESTORE, MDITILE, MDICASCADE and MDIALIGN.
#include "commands/windows/mdi_commands.h"

#include <array>
#include <cstdint>

#include "host/desktop.h"
#include "interp/machine.h"
#include "interp/text.h"

namespace brisquel {

namespace {

struct MdiRow {
  uint16_t command;
  MdiMessage message;
  bool for_active_child;  // the message names the client's active child
};

constexpr std::array<MdiRow, 5> kMdiRows = {{
    {110, MdiMessage::kMaximize, true},      // MDIMAXIMIZE
    {112, MdiMessage::kRestore, true},       // MDIRESTORE
    {113, MdiMessage::kTile, false},         // MDITILE
    {114, MdiMessage::kCascade, false},      // MDICASCADE
    {115, MdiMessage::kIconArrange, false},  // MDIALIGN
}};

const MdiRow* FindMdiRow(uint16_t command) {
  for (const MdiRow& row : kMdiRows) {
    if (row.command == command) return &row;
  }
  return nullptr;
}

WindowHandle FindMdiClient(Desktop& desktop, WindowHandle frame) {
  if (frame == 0) return 0;
  for (WindowHandle child : desktop.ChildWindows(frame)) {
    if (EqualsIgnoreCase(desktop.ClassName(child), "MDICLIENT")) return child;
  }
  return 0;
}

}  // namespace

ResultCode MdiHandler(Machine& machine, Statement& statement) {
  const MdiRow* row = FindMdiRow(statement.command);
  if (row == nullptr) return kCannotUse;
  Desktop& desktop = machine.host.desktop;
  WindowHandle client = FindMdiClient(desktop, desktop.ActiveWindow());
  if (client == 0) return kNotMdi;
  WindowHandle active_child = desktop.MdiActiveChild(client);
  desktop.PostMdiMessage(client, row->message,
                         row->for_active_child ? active_child : 0);
  desktop.Poll();
  return kSuccess;
}

}  // namespace brisquel
