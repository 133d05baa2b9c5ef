// Network drives: local device names (the drive letters A: to Z:, the printer
// ports LPT1: ...) connected to network paths, and the drive map that gives
// a connected letter its directory, so that the file commands reach it.
// Called on the runner's thread only; a machine without a network answers
// kFailed to every call.
#ifndef BRISQUEL_HOST_NETWORK_DRIVES_H_
#define BRISQUEL_HOST_NETWORK_DRIVES_H_

#include <string.h>

#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

// What the network answers. Why a call failed is written to the trace; the
// commands only tell success, "not connected" and failure apart.
enum class NetResult {
  kOk,
  kNotConnected,  // the local device has no connection: no error to ask
  kFailed,
};

// The network layer behind NETCONNECT, NETDISCONNECT and GETCONNECTION.
// Called by those commands only, on the runner's thread. Every call is
// synchronous: it returns when the network has answered, or soon after the
// Break key was pressed (kFailed; the dispatcher then ends the job). A
// backend touches no network, bus or daemon before its first call. Local
// names are "X:" in either case; network paths and passwords are at most 255
// bytes. Failures that are not the caller's fault (no network installed, a
// server away) are kFailed too.
class NetworkDrives {
 public:
  virtual ~NetworkDrives() = default;

  // Connects `local_name` to `network_path` with `password` (empty when the
  // script gave none). The password goes to the network only: never to the
  // trace, a file, a command line or an environment. On kFailed nothing is
  // left connected, mounted or mapped.
  virtual NetResult AddConnection(std::string_view network_path,
                                  std::string_view password,
                                  std::string_view local_name) = 0;
  // Removes the connection of `local_name`; with `force`, also while files
  // are open on it. kFailed when it has none.
  virtual NetResult CancelConnection(std::string_view local_name,
                                     bool force) = 0;
  // The network path `local_name` is connected to, as it was given.
  // kNotConnected for a drive letter without a live connection.
  virtual NetResult GetConnection(std::string_view local_name,
                                  std::string* network_path) = 0;
};

// One connected drive letter as the drive map keeps it.
struct NetworkConnection {
  char letter = 0;            // upper case
  std::string network_path;   // as the script gave it
  std::string location;       // what was connected (a URI, or the directory)
  std::string mount;          // the mount that serves it (its root's URI)
  std::string directory;      // the Linux directory that is the letter's root
  bool mounted_here = false;  // the connection made the mount and undoes it
  bool operator==(const NetworkConnection&) const = default;
};

// The drive map as the network backends see it. Connections may be kept
// beyond the run (another run of the program sees them) and changed by
// another process at any time, so each call reads them afresh. Runner's
// thread only.
class NetworkDriveMap {
 public:
  virtual ~NetworkDriveMap() = default;
  // Whether the configuration maps `letter` (upper case) to a local
  // directory; such a letter can never be connected.
  virtual bool IsLocalDrive(char letter) = 0;
  // Every connection that is kept now, in letter order.
  virtual std::vector<NetworkConnection> Connections() = 0;
  // Keeps `connection` and maps its letter to its directory. False (nothing
  // kept or mapped) when the letter is taken or the map cannot be written.
  virtual bool Add(const NetworkConnection& connection) = 0;
  // Replaces the kept connection of the same letter.
  virtual bool Replace(const NetworkConnection& connection) = 0;
  // Forgets the connection of `letter` and removes the letter.
  virtual bool Remove(char letter) = 0;
};

// Overwrites a text that held a secret before its memory is given back.
inline void WipeText(std::string* text) {
  if (!text->empty()) explicit_bzero(text->data(), text->size());
  text->clear();
}

// The drive letter of a local name "X:" (either case), upper case; 0 for
// anything else.
inline char NetworkDriveLetter(std::string_view local_name) {
  if (local_name.size() != 2 || local_name[1] != ':') return 0;
  char c = local_name[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c : 0;
}

// Whether a local name is a printer port: LPT1: to LPT9: or PRN:, in any
// case and with or without the colon.
bool IsPrinterPort(std::string_view local_name);

// Whether a URL form carries a password before its host
// ("smb://user:secret@server/share"). Both backends refuse such a path: a
// password belongs in its own argument, where it is never shown or kept.
bool NetworkPathHasPassword(std::string_view network_path);

// The trace records both backends write (family "network"), so that a dry
// run on the built-in desktop reads like a real one. `password_given` is all
// that is ever said of the password; `outcome` is "-> \"DIRECTORY\"", "->
// not connected", or "failed: REASON".
std::string NetworkConnectRecord(std::string_view local_name,
                                 std::string_view network_path,
                                 bool password_given, std::string_view outcome);
std::string NetworkDisconnectRecord(std::string_view local_name, bool force,
                                    std::string_view outcome);
std::string NetworkGetRecord(std::string_view local_name,
                             std::string_view outcome);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_NETWORK_DRIVES_H_
