// The GVfs requests behind the network drives, each one a GioCall: finding,
// making and removing a mount, and the local directory a mount gives a
// location. Functions that return a text return "" on success, else why
// not, for the trace.
#ifndef BRISQUEL_HOST_NET_GVFS_MOUNTS_H_
#define BRISQUEL_HOST_NET_GVFS_MOUNTS_H_

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "host/net/gio_call.h"

namespace brisquel {

std::string UriOf(GFile* file);

// The mount that serves `file`, or null with `error` set (not mounted:
// G_IO_ERROR_NOT_MOUNTED).
GObjectPtr<GMount> FindMount(GioCall& call, GFile* file, GErrorPtr* error);
bool IsNotMounted(const GErrorPtr& error);

// Mounts the location of `file` with the login name (unless the location
// names a user) and `password`, which is never saved; any question the
// mount asks is refused. A location already mounted counts as mounted.
std::string MountLocation(GioCall& call, GFile* file,
                          std::string_view password);
// Unmounts with force: open files do not keep the mount.
std::string UnmountWithForce(GioCall& call, GMount* mount);

// The Linux directory of `file` through the GVfs FUSE directory, once it is
// a directory there that can be listed.
std::string LocalDirectory(GioCall& call, GFile* file, std::string* directory);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_NET_GVFS_MOUNTS_H_
