// Network drives through GIO and GVfs.
#include "host/net/gvfs_network_drives.h"

#include <optional>
#include <string>
#include <vector>

#include "host/net/gio_call.h"
#include "host/net/gvfs_mounts.h"
#include "host/net/network_paths.h"
#include "host/trace_records.h"

namespace brisquel {

namespace {

constexpr char kNoPrinterPorts[] =
    "printer ports have no network connection here";

std::string SchemeOf(const std::string& uri) {
  return uri.substr(0, uri.find("://"));
}

}  // namespace

// Keeps drive letters mapped to GVfs mounts. An operation checks the local name first, so a bad
// name fails before any GIO request starts, and it records one outcome on whichever path it
// returns. The connections live in the drive map, which is only referenced here; between calls
// this class itself holds nothing but the main context.
class GvfsNetworkDrives final : public NetworkDrives {
 public:
  explicit GvfsNetworkDrives(const NetworkServices& services)
      : trace_(services.trace),
        break_key_(services.break_key),
        drives_(services.drives) {}
  ~GvfsNetworkDrives() override {
    if (context_ != nullptr) g_main_context_unref(context_);
  }

  NetResult AddConnection(std::string_view network_path,
                          std::string_view password,
                          std::string_view local_name) override;
  NetResult CancelConnection(std::string_view local_name, bool force) override;
  NetResult GetConnection(std::string_view local_name,
                          std::string* network_path) override;

 private:
  // kGone is answered only when GVfs says the location is not mounted. A lookup that failed or was
  // broken off is kUnknown, and the letter then stays in the map.
  enum class Liveness { kMounted, kGone, kUnknown };

  // Made at the first request and reused by later ones. A GioCall keeps only the pointer, so the
  // context is released in the destructor and not after a call.
  GMainContext* Context() {
    if (context_ == nullptr) context_ = g_main_context_new();
    return context_;
  }
  // Why `uri` cannot be reached here, or "".
  std::string Unreachable(const std::string& uri);
  // Returns a copy, which stays valid after the map's entry is replaced or removed.
  std::optional<NetworkConnection> Connection(char letter);
  Liveness CheckMounted(GioCall& call, const NetworkConnection& connection,
                        std::string* reason);
  // The connection of `letter` to `file`, once mounted; "" or why not.
  std::string Map(GioCall& call, GFile* file, GMount* mount, bool mounted_here,
                  NetworkConnection* connection);
  void Record(const std::string& what) { trace_.Record("network", what); }

  Trace& trace_;
  BreakKey* break_key_;
  NetworkDriveMap& drives_;
  GMainContext* context_ = nullptr;
};

// Asks GVfs for its list of schemes without starting a request, so a missing backend gives a clear
// reason at once. A null list counts as no scheme supported.
std::string GvfsNetworkDrives::Unreachable(const std::string& uri) {
  const std::string scheme = SchemeOf(uri);
  const char* const* schemes =
      g_vfs_get_supported_uri_schemes(g_vfs_get_default());
  for (; schemes != nullptr && *schemes != nullptr; ++schemes) {
    if (scheme == *schemes) return "";
  }
  return "GVfs cannot reach " + scheme +
         ":// here (no session bus, or the GVfs daemons and backends are "
         "not installed)";
}

std::optional<NetworkConnection> GvfsNetworkDrives::Connection(char letter) {
  for (const NetworkConnection& kept : drives_.Connections()) {
    if (kept.letter == letter) return kept;
  }
  return std::nullopt;
}

// `reason` is filled only for kUnknown; for the other two answers it is left empty.
GvfsNetworkDrives::Liveness GvfsNetworkDrives::CheckMounted(
    GioCall& call, const NetworkConnection& connection, std::string* reason) {
  *reason = Unreachable(connection.location);
  if (!reason->empty()) return Liveness::kUnknown;
  GObjectPtr<GFile> file(g_file_new_for_uri(connection.location.c_str()));
  GErrorPtr error;
  GObjectPtr<GMount> mount = FindMount(call, file.get(), &error);
  if (mount) return Liveness::kMounted;
  // After a Break the answer is not relied on, even if it reads "not mounted", so that a letter is
  // not dropped because of a cancelled request.
  if (IsNotMounted(error) && !call.broken()) return Liveness::kGone;
  *reason = ReasonOf(error.get(), call);
  return Liveness::kUnknown;
}

// Adding to the map comes last, once the directory has proved listable, so a failure leaves the
// map as it was. `mount` must not be null.
std::string GvfsNetworkDrives::Map(GioCall& call, GFile* file, GMount* mount,
                                   bool mounted_here,
                                   NetworkConnection* connection) {
  std::string reason = LocalDirectory(call, file, &connection->directory);
  if (!reason.empty()) return reason;
  // The root's URI, not the location's, identifies the mount: two letters for different folders of
  // one share get the same text, which is how CancelConnection finds that they share it.
  GObjectPtr<GFile> root(g_mount_get_root(mount));
  connection->mount = UriOf(root.get());
  connection->mounted_here = mounted_here;
  if (!drives_.Add(*connection)) return "the drive map cannot keep it";
  return "";
}

NetResult GvfsNetworkDrives::AddConnection(std::string_view network_path,
                                           std::string_view password,
                                           std::string_view local_name) {
  // The record tells only whether a password was given, not the password itself.
  auto fail = [&](const std::string& reason) {
    Record(NetworkConnectRecord(local_name, network_path, !password.empty(),
                                "failed: " + reason));
    return NetResult::kFailed;
  };
  if (IsPrinterPort(local_name)) return fail(kNoPrinterPorts);
  const char letter = NetworkDriveLetter(local_name);
  if (letter == 0) return fail("not a drive letter");
  if (drives_.IsLocalDrive(letter)) return fail("a local drive");
  const NetworkLocation where = NetworkLocationOf(network_path);
  if (where.uri.empty()) return fail(where.error);

  // The Break key's state is sampled here, so only a change from this point on cancels the
  // requests below.
  GioCall call(Context(), break_key_);
  std::string reason = Unreachable(where.uri);
  if (!reason.empty()) return fail(reason);
  // A letter whose mount has vanished is dropped and connected afresh; one that is still mounted,
  // or cannot be checked, makes the call fail and keeps its entry.
  if (std::optional<NetworkConnection> kept = Connection(letter)) {
    Liveness alive = CheckMounted(call, *kept, &reason);
    if (alive == Liveness::kMounted) return fail("already connected");
    if (alive == Liveness::kUnknown) return fail(reason);
    drives_.Remove(letter);
  }
  GObjectPtr<GFile> file(g_file_new_for_uri(where.uri.c_str()));
  GErrorPtr error;
  GObjectPtr<GMount> mount = FindMount(call, file.get(), &error);
  // A mount that already exists is used as it is, without the password, and is marked as not ours
  // so that disconnecting leaves it in place.
  const bool mounted_here = !mount;
  if (mounted_here) {
    if (call.broken()) return fail(ReasonOf(nullptr, call));
    reason = MountLocation(call, file.get(), password);
    // MountLocation returns only a text, so the mount object has to be looked up a second time.
    if (reason.empty()) mount = FindMount(call, file.get(), &error);
    if (reason.empty() && !mount) reason = ReasonOf(error.get(), call);
    if (!reason.empty()) return fail(reason);
  }
  // The blank fields are filled in by Map.
  NetworkConnection connection{
      letter, std::string(network_path), where.uri, "", "", false};
  reason = Map(call, file.get(), mount.get(), mounted_here, &connection);
  if (!reason.empty()) {
    // Only a mount made by this call is undone. `undo` ends before `call` does, which keeps the
    // thread-default contexts popped in reverse order of their pushing.
    if (mounted_here) {
      // A Break that ended the request must not keep the mount.
      GioCall undo(Context(), break_key_);
      UnmountWithForce(undo, mount.get());
    }
    return fail(reason);
  }
  Record(NetworkConnectRecord(local_name, network_path, !password.empty(),
                              "-> " + QuoteForTrace(connection.directory)));
  return NetResult::kOk;
}

NetResult GvfsNetworkDrives::CancelConnection(std::string_view local_name,
                                              bool force) {
  // The outcome's text also decides the result: "failed: not connected" gives kFailed, "->
  // unmounted" gives kOk. A new failure text must therefore start with "failed: ".
  auto done = [&](const std::string& outcome) {
    Record(NetworkDisconnectRecord(local_name, force, outcome));
    return outcome.rfind("failed: ", 0) == 0 ? NetResult::kFailed
                                             : NetResult::kOk;
  };
  if (IsPrinterPort(local_name)) {
    return done(std::string("failed: ") + kNoPrinterPorts);
  }
  const char letter = NetworkDriveLetter(local_name);
  if (letter == 0) return done("failed: not a drive letter");
  std::optional<NetworkConnection> connection = Connection(letter);
  if (!connection) return done("failed: not connected");

  GioCall call(Context(), break_key_);
  std::string reason = Unreachable(connection->location);
  if (!reason.empty()) return done("failed: " + reason);
  GObjectPtr<GFile> file(g_file_new_for_uri(connection->location.c_str()));
  GErrorPtr error;
  GObjectPtr<GMount> mount = FindMount(call, file.get(), &error);
  // Only a definite "not mounted" lets the disconnect go on without a mount; after any other
  // failure the letter stays, and the call can be repeated.
  if (!mount && (!IsNotMounted(error) || call.broken())) {
    return done("failed: " + ReasonOf(error.get(), call));
  }
  std::optional<NetworkConnection> sharing;
  // With several letters on the mount the last one found is taken. One is enough, because it
  // passes the duty to unmount on in the same way when it is cancelled.
  for (const NetworkConnection& other : drives_.Connections()) {
    if (other.letter != letter && other.mount == connection->mount) {
      sharing = other;
    }
  }
  std::string outcome = "-> the mount was gone";
  if (mount && sharing) {
    // The other letter keeps the mount, and undoes it when it goes.
    sharing->mounted_here = sharing->mounted_here || connection->mounted_here;
    // `sharing` is a copy, so the changed flag has to be written back to the map.
    drives_.Replace(*sharing);
    outcome = std::string("-> the mount stays for ") + sharing->letter + ":";
  } else if (mount && connection->mounted_here) {
    // A failed unmount returns before the letter is removed, so the connection and its duty to
    // unmount are kept.
    reason = UnmountWithForce(call, mount.get());
    if (!reason.empty()) return done("failed: " + reason);
    outcome = "-> unmounted";
  } else if (mount) {
    outcome = "-> the mount was there before and stays";
  }
  drives_.Remove(letter);
  return done(outcome);
}

// Answers with the path as it was given to AddConnection, not the URI, and writes `network_path`
// only on kOk. The mount is checked on each call, and a letter whose mount is gone is dropped from
// the map here.
NetResult GvfsNetworkDrives::GetConnection(std::string_view local_name,
                                           std::string* network_path) {
  auto fail = [&](const std::string& reason) {
    Record(NetworkGetRecord(local_name, "failed: " + reason));
    return NetResult::kFailed;
  };
  if (IsPrinterPort(local_name)) return fail(kNoPrinterPorts);
  const char letter = NetworkDriveLetter(local_name);
  if (letter == 0) return fail("not a drive letter");
  std::optional<NetworkConnection> connection = Connection(letter);
  if (!connection) {
    Record(NetworkGetRecord(local_name, "-> not connected"));
    return NetResult::kNotConnected;
  }
  GioCall call(Context(), break_key_);
  std::string reason;
  switch (CheckMounted(call, *connection, &reason)) {
    case Liveness::kMounted:
      *network_path = connection->network_path;
      Record(
          NetworkGetRecord(local_name, "-> " + QuoteForTrace(*network_path)));
      return NetResult::kOk;
    case Liveness::kGone:
      drives_.Remove(letter);
      Record(
          NetworkGetRecord(local_name, "-> not connected (the mount is gone)"));
      return NetResult::kNotConnected;
    case Liveness::kUnknown: break;
  }
  return fail(reason);
}

// The trace and the drive map are held by reference and must outlive the returned object.
std::unique_ptr<NetworkDrives> CreateGvfsNetworkDrives(
    const NetworkServices& services) {
  return std::make_unique<GvfsNetworkDrives>(services);
}

}  // namespace brisquel
