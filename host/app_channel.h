// The channel to other running programs that DDEEXEC, DDEPEEK and DDEPOKE
// use, as a client only: send a command, read an item, set an item.
//
// Called by those three handlers only, on the runner's thread, once per
// command and after the handler's own argument checks. Each call is
// self-contained: it opens what it needs, performs one synchronous
// transaction (waiting for the answer at most the channel's time-out, and
// less when the Break key is pressed meanwhile), releases everything before
// it returns, and writes one "dde" record to the trace. Nothing survives
// from one call to the next.
//
// "Not reachable" (no channel, an invalid name, nobody serving the service,
// or the service not knowing the topic) returns `opened` false and no data.
// Once a conversation is open, whatever the server does with the command or
// the data is not reported here: the trace says it.
#ifndef BRISQUEL_HOST_APP_CHANNEL_H_
#define BRISQUEL_HOST_APP_CHANNEL_H_

#include <optional>
#include <string>
#include <string_view>

namespace brisquel {

struct ChannelAnswer {
  bool opened = false;  // a server answered the service and topic
  // Request only: the item's value as text, in full (the caller cuts it);
  // unset when no data came, also when `opened`.
  std::optional<std::string> data;
};

class AppChannel {
 public:
  virtual ~AppChannel() = default;
  virtual ChannelAnswer Execute(std::string_view service,
                                std::string_view topic,
                                std::string_view command) = 0;
  virtual ChannelAnswer Request(std::string_view service,
                                std::string_view topic,
                                std::string_view item) = 0;
  // Empty `data` is sent as an empty value, not as no value.
  virtual ChannelAnswer Poke(std::string_view service, std::string_view topic,
                             std::string_view item, std::string_view data) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_APP_CHANNEL_H_
