// Method calls on a message bus, below the inter-application channel: the
// real bus (gio_transport) and the built-in desktop's made-up services
// (host/sim/sim_dde) both take calls in this form, so that everything above
// them, from the names to the texts scripts see, is the same code.
#ifndef BRISQUEL_HOST_DBUS_BUS_TRANSPORT_H_
#define BRISQUEL_HOST_DBUS_BUS_TRANSPORT_H_

#include <glib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace brisquel {

// Owns one reference to a GVariant: adopts the reference it is given, or
// sinks a floating one.
class VariantRef {
 public:
  VariantRef() = default;
  explicit VariantRef(GVariant* value)
      : value_(value ? g_variant_take_ref(value) : nullptr) {}
  VariantRef(const VariantRef& other)
      : value_(other.value_ ? g_variant_ref(other.value_) : nullptr) {}
  VariantRef(VariantRef&& other) noexcept : value_(other.value_) {
    other.value_ = nullptr;
  }
  VariantRef& operator=(VariantRef other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  ~VariantRef() {
    if (value_) g_variant_unref(value_);
  }

  GVariant* get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  GVariant* value_ = nullptr;
};

struct BusCall {
  std::string destination;  // a bus name
  std::string path;
  std::string interface;
  std::string method;
  VariantRef arguments;  // a tuple; unset for none
  uint32_t timeout_ms = 60000;
};

enum class BusStatus {
  kReplied,
  kError,        // the peer (or the bus for it) answered with an error
  kTimedOut,     // no answer within the call's time-out
  kInterrupted,  // the Break key was pressed while waiting
  kFailed,       // the connection failed under the call
};

struct BusReply {
  BusStatus status = BusStatus::kFailed;
  VariantRef value;        // kReplied: the reply's arguments, a tuple
  std::string error_name;  // kError: the D-Bus error name
  std::string message;     // kError, kFailed: what the peer or GLib said
};

// One connection to a bus, for one transaction. Closed and released when
// destroyed.
class BusConnection {
 public:
  virtual ~BusConnection() = default;
  virtual BusReply Call(const BusCall& call) = 0;
};

enum class BusKind { kSession, kSystem };

class BusTransport {
 public:
  virtual ~BusTransport() = default;
  // A connection for calls to `destination` on `bus`; null with the reason
  // in `why` when the bus cannot be reached.
  virtual std::unique_ptr<BusConnection> Connect(BusKind bus,
                                                 const std::string& destination,
                                                 std::string* why) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DBUS_BUS_TRANSPORT_H_
