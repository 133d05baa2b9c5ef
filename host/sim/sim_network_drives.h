// The built-in desktop's network: made-up shares from the fixture's
// "network" object, each served by a local directory. Connecting maps the
// drive letter to that directory for the rest of the run; nothing is
// mounted and nothing is kept after the run.
#ifndef BRISQUEL_HOST_SIM_SIM_NETWORK_DRIVES_H_
#define BRISQUEL_HOST_SIM_SIM_NETWORK_DRIVES_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/network_drives.h"
#include "host/sim/sim_fixture.h"
#include "host/trace.h"

namespace brisquel {

// Single-threaded, like the rest of the built-in desktop.
class SimNetworkDrives final : public NetworkDrives {
 public:
  // `trace` and `drives` must outlive it.
  SimNetworkDrives(Trace& trace, NetworkDriveMap& drives,
                   std::vector<SimShareEntry> shares)
      : trace_(trace), drives_(drives), shares_(std::move(shares)) {}

  // A path names a share when it is the share's path or lies below it,
  // compared without regard to case (and with / and \ alike in UNC paths);
  // what lies below must be a directory of the share's.
  NetResult AddConnection(std::string_view network_path,
                          std::string_view password,
                          std::string_view local_name) override;
  NetResult CancelConnection(std::string_view local_name, bool force) override;
  NetResult GetConnection(std::string_view local_name,
                          std::string* network_path) override;

 private:
  // Why the connection cannot be made, or "" with `directory` set.
  // `shown` is the directory as the trace writes it.
  std::string Resolve(std::string_view network_path, std::string_view password,
                      std::string* directory, std::string* shown) const;
  void Record(const std::string& what) { trace_.Record("network", what); }

  Trace& trace_;
  NetworkDriveMap& drives_;
  std::vector<SimShareEntry> shares_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_NETWORK_DRIVES_H_
