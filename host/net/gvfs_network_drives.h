// Network drives on Linux: network paths mounted the way the desktop mounts
// them (GIO and the GVfs daemons of the user's session), and each drive
// letter mapped to its mount's local directory (the GVfs FUSE directory),
// where the file commands reach it.
#ifndef BRISQUEL_HOST_NET_GVFS_NETWORK_DRIVES_H_
#define BRISQUEL_HOST_NET_GVFS_NETWORK_DRIVES_H_

#include <memory>

#include "host/break_key.h"
#include "host/network_drives.h"
#include "host/trace.h"

namespace brisquel {

// What the network layer works with. All must outlive it.
struct NetworkServices {
  Trace& trace;
  BreakKey* break_key;  // cancels a long mount or unmount; may be null
  NetworkDriveMap& drives;
};

// Never fails and touches nothing yet: GIO, the session bus and the GVfs
// daemons are first reached by the first network command. Mounts are
// asked with the login name unless the path names a user, with the
// script's password, which is never saved in a keyring; an unknown host
// key or any other question a mount asks is refused.
std::unique_ptr<NetworkDrives> CreateGvfsNetworkDrives(
    const NetworkServices& services);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_NET_GVFS_NETWORK_DRIVES_H_
