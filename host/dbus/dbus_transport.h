// The machine's own message buses, reached through GIO's GDBus. Nothing is
// opened until a call needs it: a script that never talks to another
// program never touches a bus.
#ifndef BRISQUEL_HOST_DBUS_DBUS_TRANSPORT_H_
#define BRISQUEL_HOST_DBUS_DBUS_TRANSPORT_H_

#include <memory>

#include "host/break_key.h"
#include "host/dbus/bus_transport.h"

namespace brisquel {

// Each Connect opens a private connection to the bus (found as GDBus finds
// it: DBUS_SESSION_BUS_ADDRESS, DBUS_SYSTEM_BUS_ADDRESS or the standard
// places), which its BusConnection closes again. Calls run on the caller's
// thread over a main context of their own; a change of `break_key` (which
// may be null and must outlive the transport) breaks off a wait.
std::unique_ptr<BusTransport> CreateDBusTransport(BreakKey* break_key);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DBUS_DBUS_TRANSPORT_H_
