// MDIMAXIMIZE, MDIRESTORE, MDITILE, MDICASCADE and MDIALIGN.
#include "commands/windows/mdi_commands.h"

#include <array>
#include <cstdint>

#include "base/text.h"
#include "host/desktop.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

struct MdiRow {
  MdiVariant variant;
  MdiMessage message;
  bool for_active_child;  // the message names the client's active child
};

constexpr std::array<MdiRow, 5> kMdiRows = {{
    {MdiVariant::kMaximize, MdiMessage::kMaximize, true},
    {MdiVariant::kRestore, MdiMessage::kRestore, true},
    {MdiVariant::kTile, MdiMessage::kTile, false},
    {MdiVariant::kCascade, MdiMessage::kCascade, false},
    {MdiVariant::kAlign, MdiMessage::kIconArrange, false},
}};

// The result is null for a variant without a row, such as 0, and the handler then returns
// kCannotUse before it looks at any window.
const MdiRow* FindMdiRow(MdiVariant variant) {
  for (const MdiRow& row : kMdiRows) {
    if (row.variant == variant) return &row;
  }
  return nullptr;
}

// A frame of 0 means that no window is active, and returning early avoids listing the children of
// a null handle. 0 is also the answer when no direct child matches, so the caller needs one check
// for both cases.
WindowHandle FindMdiClient(Desktop& desktop, WindowHandle frame) {
  if (frame == 0) return 0;
  for (WindowHandle child : desktop.ChildWindows(frame)) {
    if (EqualsIgnoreCase(desktop.ClassName(child), "MDICLIENT")) return child;
  }
  return 0;
}

}  // namespace

ResultCode MdiHandler(Machine& machine, Statement& statement) {
  const MdiRow* row = FindMdiRow(statement.As<MdiVariant>());
  if (row == nullptr) return kCannotUse;
  Desktop& desktop = machine.host.desktop;
  WindowHandle client = FindMdiClient(desktop, desktop.ActiveWindow());
  if (client == 0) return kNotMdi;
  WindowHandle active_child = desktop.MdiActiveChild(client);
  // Tile, cascade and arrange concern the client as a whole and carry 0; maximize and restore
  // carry the child read just above.
  desktop.PostMdiMessage(client, row->message,
                         row->for_active_child ? active_child : 0);
  desktop.Poll();
  return kSuccess;
}

}  // namespace brisquel
