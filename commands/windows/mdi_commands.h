// The MDI commands: arrange the children of the active window's MDI client.
#ifndef BRISQUEL_COMMANDS_WINDOWS_MDI_COMMANDS_H_
#define BRISQUEL_COMMANDS_WINDOWS_MDI_COMMANDS_H_

#include <cstdint>

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// The variants of the command table's rows for MdiHandler (0: none).
enum class MdiVariant : uint8_t {
  kMaximize = 1,
  kRestore,
  kTile,
  kCascade,
  kAlign
};

// Serves MDIMAXIMIZE, MDIRESTORE, MDITILE, MDICASCADE and MDIALIGN, told
// apart by their MdiVariant; arguments are ignored.
// The message is posted to the first direct child of the active window
// whose class is "MDICLIENT" (532 when there is none), and the desktop runs
// once before this returns, so the client has usually acted by then.
ResultCode MdiHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_MDI_COMMANDS_H_
