// An accessibility bus of our own, for a session that has no D-Bus session
// bus to start the desktop's one: a dbus-daemon with at-spi2-core's
// accessibility configuration (which activates the registry daemon when
// first asked). It lives as long as this object, and ends with our process
// even when that is killed.
#ifndef BRISQUEL_HOST_A11Y_PRIVATE_A11Y_BUS_H_
#define BRISQUEL_HOST_A11Y_PRIVATE_A11Y_BUS_H_

#include <sys/types.h>

#include <string>

namespace brisquel {

class PrivateA11yBus {
 public:
  // at-spi2-core's configuration of the accessibility bus.
  static constexpr const char* kConfigFile =
      "/usr/share/defaults/at-spi2/accessibility.conf";

  PrivateA11yBus() = default;
  ~PrivateA11yBus();
  PrivateA11yBus(const PrivateA11yBus&) = delete;
  PrivateA11yBus& operator=(const PrivateA11yBus&) = delete;

  // Starts the daemon and waits (a few seconds at most) for its address.
  // False with `why` when it cannot be started.
  bool Start(std::string* why);
  const std::string& address() const { return address_; }

 private:
  void Stop();

  pid_t pid_ = 0;
  std::string directory_;  // holds the bus's socket
  std::string address_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_A11Y_PRIVATE_A11Y_BUS_H_
