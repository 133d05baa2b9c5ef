// The drive map's network letters: connections kept in a file of the
// user's session, so that the next run of the program still finds a drive
// that is still mounted, and mapped into the file layer as they come and go.
#ifndef BRISQUEL_HOST_POSIX_NETWORK_DRIVE_MAP_H_
#define BRISQUEL_HOST_POSIX_NETWORK_DRIVE_MAP_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/network_drives.h"
#include "host/posix/posix_file_system.h"

namespace brisquel {

// Its name in RuntimeDirectory(). It holds no password, ever.
inline constexpr std::string_view kNetworkDrivesFileName = "network-drives.ini";
// RuntimeDirectory()/network-drives.ini.
std::string NetworkDrivesFile();

// One "[X]" section per letter with the keys path, location, mount,
// directory and mounted_here (yes/no). Sections that are not whole, or name
// no letter, are passed over: the program writes this file alone.
std::vector<NetworkConnection> ParseNetworkConnections(std::string_view text);
std::string FormatNetworkConnections(
    const std::vector<NetworkConnection>& connections);

class PosixNetworkDriveMap final : public NetworkDriveMap {
 public:
  // The letters `files` maps now are the configured drives. With a `file`
  // the connections it keeps are mapped at once (reading a small file is
  // all start-up does here); an empty `file` keeps connections for this run
  // only. `files` must outlive the map.
  PosixNetworkDriveMap(PosixFileSystem& files, std::string file);

  bool IsLocalDrive(char letter) override;
  std::vector<NetworkConnection> Connections() override;
  bool Add(const NetworkConnection& connection) override;
  bool Replace(const NetworkConnection& connection) override;
  bool Remove(char letter) override;

 private:
  // Reads the connections, or changes them under the file's lock.
  std::vector<NetworkConnection> Read();
  bool Edit(const std::function<bool(std::vector<NetworkConnection>*)>& edit);
  // Maps the letters of `connections` into the file layer, and removes the
  // network letters it no longer holds.
  void Apply(const std::vector<NetworkConnection>& connections);

  PosixFileSystem& files_;
  std::string file_;
  std::set<char> configured_;
  std::set<char> mapped_;  // network letters put into the file layer
  std::vector<NetworkConnection> in_memory_;  // without a file
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_NETWORK_DRIVE_MAP_H_
