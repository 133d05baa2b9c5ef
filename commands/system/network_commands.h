// NETCONNECT, NETDISCONNECT and GETCONNECTION: network drives. Arguments are
// checked in full before the network is asked; any failure of the network
// is 531, the reason for it is in the trace.
#ifndef BRISQUEL_COMMANDS_SYSTEM_NETWORK_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_NETWORK_COMMANDS_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Serves 105 NETCONNECT: local name, network path, optional password (texts
// or bare words). Without a password the empty text is passed; a password
// given as the empty text is 4.
ResultCode NetConnectCommand(Machine& machine, Statement& statement);

// Serves 106 NETDISCONNECT: local name. The connection goes with force, also
// while files are open on it.
ResultCode NetDisconnectCommand(Machine& machine, Statement& statement);

// Serves 107 GETCONNECTION: local name, then a string variable $A ... $Z
// (an element of the string array is 2) that receives the network path, or
// the empty text when the device is not connected.
ResultCode GetConnectionCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_NETWORK_COMMANDS_H_
