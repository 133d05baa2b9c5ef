// Bus calls through GDBus, made synchronous on the caller's thread: each
// operation is started asynchronously on a main context of our own, which
// is then iterated until the operation is done. A short tick wakes the
// iteration so that the Break key can break off a long wait; nothing runs
// on that context between two commands.
#include "host/dbus/dbus_transport.h"

#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <string>

namespace brisquel {
namespace {

constexpr guint kBreakPollMs = 50;
// How long the end of a connection may take to be reported before we stop
// waiting for it.
constexpr guint kCloseWaitMs = 2000;

class ThreadDefault {
 public:
  explicit ThreadDefault(GMainContext* context) : context_(context) {
    g_main_context_push_thread_default(context_);
  }
  ~ThreadDefault() { g_main_context_pop_thread_default(context_); }
  ThreadDefault(const ThreadDefault&) = delete;
  ThreadDefault& operator=(const ThreadDefault&) = delete;

 private:
  GMainContext* context_;
};

// What an asynchronous operation left for its finish function.
struct Pending {
  bool done = false;
  GAsyncResult* result = nullptr;

  ~Pending() {
    if (result) g_object_unref(result);
  }
  static void Finished(GObject*, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->result = G_ASYNC_RESULT(g_object_ref(result));
    pending->done = true;
  }
};

class Loop {
 public:
  explicit Loop(BreakKey* break_key)
      : context_(g_main_context_new()), break_key_(break_key) {}
  ~Loop() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  GMainContext* context() const { return context_; }

  // Iterates until `done`. With a `cancellable`, a change of the Break key
  // cancels it (the operation then finishes as cancelled). A `limit_ms`
  // above 0 gives up after that long.
  void Run(const bool& done, GCancellable* cancellable, guint limit_ms = 0) {
    GSource* tick = g_timeout_source_new(kBreakPollMs);
    g_source_set_callback(
        tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr,
        nullptr);
    g_source_attach(tick, context_);
    const bool watch = cancellable != nullptr && break_key_ != nullptr;
    const uint16_t start = watch ? break_key_->State() : 0;
    const gint64 give_up =
        limit_ms ? g_get_monotonic_time() + gint64{limit_ms} * 1000 : 0;
    while (!done) {
      g_main_context_iteration(context_, TRUE);
      if (watch && !g_cancellable_is_cancelled(cancellable) &&
          break_key_->State() != start) {
        g_cancellable_cancel(cancellable);
      }
      if (give_up && g_get_monotonic_time() > give_up) break;
    }
    g_source_destroy(tick);
    g_source_unref(tick);
  }

 private:
  GMainContext* context_;
  BreakKey* break_key_;
};

BusReply ReplyFor(GError* error) {
  BusReply reply;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    reply.status = BusStatus::kInterrupted;
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    reply.status = BusStatus::kTimedOut;
  } else if (gchar* name = g_dbus_error_get_remote_error(error)) {
    reply.status = BusStatus::kError;
    reply.error_name = name;
    g_free(name);
    g_dbus_error_strip_remote_error(error);
    reply.message = error->message;
  } else {
    reply.status = BusStatus::kFailed;
    reply.message = error->message;
  }
  g_error_free(error);
  return reply;
}

class DBusConnection final : public BusConnection {
 public:
  DBusConnection(std::unique_ptr<Loop> loop, GDBusConnection* connection)
      : loop_(std::move(loop)), connection_(connection) {
    closed_handler_ =
        g_signal_connect(connection_, "closed", G_CALLBACK(OnClosed), &closed_);
  }
  DBusConnection(const DBusConnection&) = delete;
  DBusConnection& operator=(const DBusConnection&) = delete;

  // The connection reports its end through our context and holds a
  // reference to it until then, so the close is waited for before both
  // are released.
  ~DBusConnection() override {
    {
      ThreadDefault scope(loop_->context());
      Pending pending;
      g_dbus_connection_close(connection_, nullptr, Pending::Finished,
                              &pending);
      loop_->Run(pending.done, nullptr);
      g_dbus_connection_close_finish(connection_, pending.result, nullptr);
      loop_->Run(closed_, nullptr, kCloseWaitMs);
    }
    g_signal_handler_disconnect(connection_, closed_handler_);
    GWeakRef gone;
    g_weak_ref_init(&gone, connection_);
    g_object_unref(connection_);
    // GDBus's own thread lets go of the connection a moment after the
    // close; only then are its context and memory released.
    for (int tries = 0; tries < 1000; ++tries) {
      GObject* still = static_cast<GObject*>(g_weak_ref_get(&gone));
      if (still == nullptr) break;
      g_object_unref(still);
      g_usleep(1000);
    }
    g_weak_ref_clear(&gone);
  }

  BusReply Call(const BusCall& call) override {
    GCancellable* cancellable = g_cancellable_new();
    Pending pending;
    {
      ThreadDefault scope(loop_->context());
      g_dbus_connection_call(
          connection_, call.destination.c_str(), call.path.c_str(),
          call.interface.c_str(), call.method.c_str(), call.arguments.get(),
          nullptr, G_DBUS_CALL_FLAGS_NONE,
          static_cast<gint>(std::min<uint32_t>(call.timeout_ms, INT_MAX)),
          cancellable, Pending::Finished, &pending);
      loop_->Run(pending.done, cancellable);
    }
    g_object_unref(cancellable);
    GError* error = nullptr;
    GVariant* value =
        g_dbus_connection_call_finish(connection_, pending.result, &error);
    if (value == nullptr) return ReplyFor(error);
    BusReply reply;
    reply.status = BusStatus::kReplied;
    reply.value = VariantRef(value);
    return reply;
  }

 private:
  static void OnClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
    *static_cast<bool*>(data) = true;
  }

  std::unique_ptr<Loop> loop_;
  GDBusConnection* connection_;
  gulong closed_handler_ = 0;
  bool closed_ = false;
};

class DBusTransport final : public BusTransport {
 public:
  explicit DBusTransport(BreakKey* break_key) : break_key_(break_key) {}

  std::unique_ptr<BusConnection> Connect(BusKind bus, const std::string&,
                                         std::string* why) override {
    const char* name = bus == BusKind::kSystem ? "system" : "session";
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(
        bus == BusKind::kSystem ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION,
        nullptr, &error);
    if (address == nullptr) {
      *why = std::string("no ") + name + " bus: " + error->message;
      g_error_free(error);
      return nullptr;
    }
    auto loop = std::make_unique<Loop>(break_key_);
    GCancellable* cancellable = g_cancellable_new();
    Pending pending;
    {
      ThreadDefault scope(loop->context());
      g_dbus_connection_new_for_address(
          address,
          static_cast<GDBusConnectionFlags>(
              G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, cancellable, Pending::Finished, &pending);
      loop->Run(pending.done, cancellable);
    }
    g_object_unref(cancellable);
    g_free(address);
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_finish(pending.result, &error);
    if (connection == nullptr) {
      *why = std::string("no ") + name + " bus: " + error->message;
      g_error_free(error);
      return nullptr;
    }
    return std::make_unique<DBusConnection>(std::move(loop), connection);
  }

 private:
  BreakKey* break_key_;
};

}  // namespace

std::unique_ptr<BusTransport> CreateDBusTransport(BreakKey* break_key) {
  return std::make_unique<DBusTransport>(break_key);
}

}  // namespace brisquel
