// The inter-application channel over a message bus. A service is a bus
// name ("system:" before it chooses the system bus), a topic an object
// path; a conversation is open once the name's owner answers the object's
// introspection with at least one interface. DDEEXEC's command text is
// "[interface.]Method [arguments]", its arguments converted to the method's
// input types; an item is "[interface.]Property", read and set through
// org.freedesktop.DBus.Properties. Without the interface, the one interface
// of the object that has a method or property of that name is used.
#ifndef BRISQUEL_HOST_DBUS_BUS_CHANNEL_H_
#define BRISQUEL_HOST_DBUS_BUS_CHANNEL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "host/app_channel.h"
#include "host/dbus/bus_transport.h"
#include "host/trace.h"

namespace brisquel {

inline constexpr uint32_t kChannelTimeoutMs = 60000;

class BusChannel final : public AppChannel {
 public:
  // `transport` and `trace` must outlive it. Every call (the introspection
  // too) waits at most `timeout_ms` for its answer.
  BusChannel(BusTransport& transport, Trace& trace,
             uint32_t timeout_ms = kChannelTimeoutMs)
      : transport_(transport), trace_(trace), timeout_ms_(timeout_ms) {}

  ChannelAnswer Execute(std::string_view service, std::string_view topic,
                        std::string_view command) override;
  ChannelAnswer Request(std::string_view service, std::string_view topic,
                        std::string_view item) override;
  ChannelAnswer Poke(std::string_view service, std::string_view topic,
                     std::string_view item, std::string_view data) override;

 private:
  struct Conversation;

  // Opens the conversation, or says in `why` why nobody answered.
  bool Open(std::string_view service, std::string_view topic,
            Conversation* conversation, std::string* why);
  BusReply Send(Conversation& conversation, BusCall call);
  std::string Outcome(const BusReply& reply) const;

  BusTransport& transport_;
  Trace& trace_;
  uint32_t timeout_ms_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DBUS_BUS_CHANNEL_H_
