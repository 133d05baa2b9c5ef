// Network paths as scripts write them, turned into the locations GVfs
// mounts: \\server\share\dir and //server/share/dir are SMB shares, and the
// URL forms smb://, sftp://, dav://, davs:// and ftp:// are taken as they
// are (with the scheme in lower case).
#ifndef BRISQUEL_HOST_NET_NETWORK_PATHS_H_
#define BRISQUEL_HOST_NET_NETWORK_PATHS_H_

#include <string>
#include <string_view>

namespace brisquel {

struct NetworkLocation {
  std::string uri;    // empty when the path is no network path
  std::string error;  // then: why not, for the trace
};

// In a UNC path the server part may carry a user ("user@server", also
// "domain;user@server") and a port ("server:4455"); share and directory
// names are escaped for the URI. Refused: a path with a password in it,
// control characters, a missing server or share, "." and ".." parts, and
// any other scheme.
NetworkLocation NetworkLocationOf(std::string_view network_path);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_NET_NETWORK_PATHS_H_
