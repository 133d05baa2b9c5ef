// DDEEXEC, DDEPEEK and DDEPOKE: one transaction each with another running
// program over the inter-application channel, as a client.
#ifndef BRISQUEL_COMMANDS_SYSTEM_DDE_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_DDE_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// All three check their arguments before the channel is touched: too few is
// 1; a service, topic, command, item or data that is no String, or a
// DDEPEEK target that is no string variable or element, is 2; an empty
// service, topic, command or item is 4 (empty data is sent as it is).
// Further arguments are ignored. Then 530 when no server answered the
// service and topic, else 384, whatever the server did with the command.

// DDEEXEC service topic command (99).
ResultCode DdeExecCommand(Machine& machine, Statement& statement);
// DDEPEEK service topic item target (100). The item's text, cut at 255
// bytes (never inside a character) or at a NUL, goes into the target; the
// empty text when the server gave no data. Without a server (530) the
// target keeps its value.
ResultCode DdePeekCommand(Machine& machine, Statement& statement);
// DDEPOKE service topic item data (101).
ResultCode DdePokeCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_DDE_COMMANDS_H_
