// The other programs of the built-in desktop that scripts talk to with
// DDEEXEC, DDEPEEK and DDEPOKE: the fixture's made-up services, answering
// as services on a bus would (introspection, properties read and set,
// methods that succeed, fail or take a while on the virtual clock). Calls to
// a service the fixture does not list go to the fallback transport, the
// machine's real bus, as RUN starts programs the fixture does not list.
#ifndef BRISQUEL_HOST_SIM_SIM_DDE_H_
#define BRISQUEL_HOST_SIM_SIM_DDE_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dbus/bus_transport.h"
#include "host/sim/sim_clock.h"
#include "host/sim/sim_fixture.h"

namespace brisquel {

// Single-threaded, like the rest of the built-in desktop.
class SimDde final : public BusTransport {
 public:
  // `clock` must outlive it.
  explicit SimDde(SimClock& clock);
  ~SimDde() override;
  SimDde(const SimDde&) = delete;
  SimDde& operator=(const SimDde&) = delete;

  // Checks the fixture's names, types and values and takes its services.
  // False with `error` naming the fixture place at fault.
  bool Load(const std::vector<SimDdeService>& services, std::string* error);
  // Null: services the fixture does not list find no bus. Must outlive it.
  void SetFallback(BusTransport* fallback) { fallback_ = fallback; }

  std::unique_ptr<BusConnection> Connect(BusKind bus,
                                         const std::string& destination,
                                         std::string* why) override;

  // A property's value now, as DDEPEEK would read it; for tests.
  std::optional<std::string> PropertyText(const std::string& service,
                                          const std::string& path,
                                          const std::string& interface,
                                          const std::string& name) const;

  struct Service;

 private:
  Service* Find(BusKind bus, const std::string& name) const;

  SimClock& clock_;
  BusTransport* fallback_ = nullptr;
  std::vector<std::unique_ptr<Service>> services_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_DDE_H_
