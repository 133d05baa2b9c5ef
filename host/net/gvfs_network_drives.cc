// Network drives through GIO and GVfs.
#include "host/net/gvfs_network_drives.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "host/net/gio_call.h"
#include "host/net/network_paths.h"
#include "host/sim/sim_trace_text.h"

namespace brisquel {

namespace {

constexpr char kNoPrinterPorts[] =
    "printer ports have no network connection here";

// What the mount operation answers when GVfs asks for credentials. Asked a
// second time, the first answer was refused: the mount is then given up
// rather than asked again forever.
struct Credentials {
  std::string user;
  std::string password;
  int asked = 0;
  bool refused = false;
  std::string question;  // a question the mount asked, which was refused
  ~Credentials() { WipeText(&password); }
};

void OnAskPassword(GMountOperation* operation, const char*, const char*,
                   const char* default_domain, GAskPasswordFlags flags,
                   gpointer data) {
  auto* credentials = static_cast<Credentials*>(data);
  if (++credentials->asked > 1) {
    credentials->refused = true;
    g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
    return;
  }
  if (flags & G_ASK_PASSWORD_NEED_USERNAME) {
    g_mount_operation_set_username(operation, credentials->user.c_str());
  }
  if (flags & G_ASK_PASSWORD_NEED_DOMAIN) {
    g_mount_operation_set_domain(operation,
                                 default_domain ? default_domain : "");
  }
  if (flags & G_ASK_PASSWORD_NEED_PASSWORD) {
    g_mount_operation_set_password(operation, credentials->password.c_str());
  }
  g_mount_operation_set_password_save(operation, G_PASSWORD_SAVE_NEVER);
  g_mount_operation_reply(operation, G_MOUNT_OPERATION_HANDLED);
}

// A host key to trust, or anything else to decide, is for a person: a
// script refuses.
void OnAskQuestion(GMountOperation* operation, const char* message, GStrv,
                   gpointer data) {
  auto* credentials = static_cast<Credentials*>(data);
  std::string text = message ? message : "";
  credentials->question = text.substr(0, text.find('\n'));
  g_mount_operation_reply(operation, G_MOUNT_OPERATION_ABORTED);
}

// The operation keeps its own copy of the password; it is overwritten
// before the operation goes.
void WipeOperationPassword(GMountOperation* operation) {
  const char* kept = g_mount_operation_get_password(operation);
  if (kept != nullptr) explicit_bzero(const_cast<char*>(kept), strlen(kept));
}

std::string LoginName() {
  const char* name = g_get_user_name();
  return name ? name : "";
}

std::string SchemeOf(const std::string& uri) {
  return uri.substr(0, uri.find("://"));
}

std::string UriOf(GFile* file) {
  char* uri = g_file_get_uri(file);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

// The mount that serves `file`, or null with `error` set (not mounted:
// G_IO_ERROR_NOT_MOUNTED).
GObjectPtr<GMount> FindMount(GioCall& call, GFile* file, GErrorPtr* error) {
  GError* failure = nullptr;
  GObjectPtr<GMount> mount;
  call.RunInThread([&](GCancellable* cancellable) {
    mount.reset(g_file_find_enclosing_mount(file, cancellable, &failure));
  });
  error->reset(failure);
  return mount;
}

bool IsNotMounted(const GErrorPtr& error) {
  return error &&
         g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_MOUNTED);
}

// Whether the directory can be listed through the FUSE directory. gvfsd-fuse
// learns of a mount a moment after GVfs has reported it; until then a name
// of the new mount may answer EIO (a mount of the same name that has just
// gone is still in its list), so a few tries are given.
bool Listable(const std::string& directory, GCancellable* cancellable) {
  constexpr int kTries = 100;
  constexpr gulong kPauseMicroseconds = 50000;
  for (int i = 0; i < kTries && !g_cancellable_is_cancelled(cancellable); ++i) {
    if (DIR* listing = opendir(directory.c_str())) {
      errno = 0;
      const bool read = readdir(listing) != nullptr || errno == 0;
      closedir(listing);
      if (read) return true;
    }
    g_usleep(kPauseMicroseconds);
  }
  return false;
}

}  // namespace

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
  enum class Liveness { kMounted, kGone, kUnknown };

  GMainContext* Context() {
    if (context_ == nullptr) context_ = g_main_context_new();
    return context_;
  }
  // Why `uri` cannot be reached here, or "".
  std::string Unreachable(const std::string& uri);
  std::optional<NetworkConnection> Connection(char letter);
  Liveness CheckMounted(GioCall& call, const NetworkConnection& connection,
                        std::string* reason);
  // Mounts the location of `file`; "" or why not.
  std::string Mount(GioCall& call, GFile* file, std::string_view password);
  std::string Unmount(GioCall& call, GMount* mount);
  // The connection of `letter` to `file`, once mounted; "" or why not.
  std::string Map(GioCall& call, GFile* file, GMount* mount, bool mounted_here,
                  NetworkConnection* connection);
  void Record(const std::string& what) { trace_.Record("network", what); }

  Trace& trace_;
  BreakKey* break_key_;
  NetworkDriveMap& drives_;
  GMainContext* context_ = nullptr;
};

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

GvfsNetworkDrives::Liveness GvfsNetworkDrives::CheckMounted(
    GioCall& call, const NetworkConnection& connection, std::string* reason) {
  *reason = Unreachable(connection.location);
  if (!reason->empty()) return Liveness::kUnknown;
  GObjectPtr<GFile> file(g_file_new_for_uri(connection.location.c_str()));
  GErrorPtr error;
  GObjectPtr<GMount> mount = FindMount(call, file.get(), &error);
  if (mount) return Liveness::kMounted;
  if (IsNotMounted(error) && !call.broken()) return Liveness::kGone;
  *reason = ReasonOf(error.get(), call);
  return Liveness::kUnknown;
}

std::string GvfsNetworkDrives::Mount(GioCall& call, GFile* file,
                                     std::string_view password) {
  Credentials credentials;
  credentials.user = LoginName();
  credentials.password = password;
  GObjectPtr<GMountOperation> operation(g_mount_operation_new());
  g_signal_connect(operation.get(), "ask-password", G_CALLBACK(OnAskPassword),
                   &credentials);
  g_signal_connect(operation.get(), "ask-question", G_CALLBACK(OnAskQuestion),
                   &credentials);
  g_file_mount_enclosing_volume(file, G_MOUNT_MOUNT_NONE, operation.get(),
                                call.cancellable(), GioCall::OnReady, &call);
  GObjectPtr<GAsyncResult> result = call.Wait();
  GError* failure = nullptr;
  bool mounted =
      g_file_mount_enclosing_volume_finish(file, result.get(), &failure);
  GErrorPtr error(failure);
  g_signal_handlers_disconnect_by_data(operation.get(), &credentials);
  WipeOperationPassword(operation.get());
  if (mounted ||
      g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED)) {
    return "";
  }
  if (credentials.refused) return "the server refused the user or password";
  if (!credentials.question.empty()) {
    return "refused the question \"" + credentials.question + "\"";
  }
  return ReasonOf(error.get(), call);
}

std::string GvfsNetworkDrives::Unmount(GioCall& call, GMount* mount) {
  g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_FORCE, nullptr,
                                 call.cancellable(), GioCall::OnReady, &call);
  GObjectPtr<GAsyncResult> result = call.Wait();
  GError* failure = nullptr;
  bool unmounted =
      g_mount_unmount_with_operation_finish(mount, result.get(), &failure);
  GErrorPtr error(failure);
  return unmounted ? "" : ReasonOf(error.get(), call);
}

std::string GvfsNetworkDrives::Map(GioCall& call, GFile* file, GMount* mount,
                                   bool mounted_here,
                                   NetworkConnection* connection) {
  char* path = g_file_get_path(file);
  if (path == nullptr) {
    return "the mount has no local directory (is gvfsd-fuse running?)";
  }
  connection->directory = path;
  g_free(path);
  GError* failure = nullptr;
  GObjectPtr<GFileInfo> info;
  call.RunInThread([&](GCancellable* cancellable) {
    info.reset(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                 G_FILE_QUERY_INFO_NONE, cancellable,
                                 &failure));
  });
  GErrorPtr error(failure);
  if (!info) return ReasonOf(error.get(), call);
  if (g_file_info_get_file_type(info.get()) != G_FILE_TYPE_DIRECTORY) {
    return "not a directory";
  }
  bool listable = false;
  call.RunInThread([&](GCancellable* cancellable) {
    listable = Listable(connection->directory, cancellable);
  });
  if (!listable) {
    return call.broken() ? ReasonOf(nullptr, call)
                         : "its local directory cannot be read";
  }
  GObjectPtr<GFile> root(g_mount_get_root(mount));
  connection->mount = UriOf(root.get());
  connection->mounted_here = mounted_here;
  if (!drives_.Add(*connection)) return "the drive map cannot keep it";
  return "";
}

NetResult GvfsNetworkDrives::AddConnection(std::string_view network_path,
                                           std::string_view password,
                                           std::string_view local_name) {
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

  GioCall call(Context(), break_key_);
  std::string reason = Unreachable(where.uri);
  if (!reason.empty()) return fail(reason);
  if (std::optional<NetworkConnection> kept = Connection(letter)) {
    Liveness alive = CheckMounted(call, *kept, &reason);
    if (alive == Liveness::kMounted) return fail("already connected");
    if (alive == Liveness::kUnknown) return fail(reason);
    drives_.Remove(letter);
  }
  GObjectPtr<GFile> file(g_file_new_for_uri(where.uri.c_str()));
  GErrorPtr error;
  GObjectPtr<GMount> mount = FindMount(call, file.get(), &error);
  const bool mounted_here = !mount;
  if (mounted_here) {
    if (call.broken()) return fail(ReasonOf(nullptr, call));
    reason = Mount(call, file.get(), password);
    if (reason.empty()) mount = FindMount(call, file.get(), &error);
    if (reason.empty() && !mount) reason = ReasonOf(error.get(), call);
    if (!reason.empty()) return fail(reason);
  }
  NetworkConnection connection{
      letter, std::string(network_path), where.uri, "", "", false};
  reason = Map(call, file.get(), mount.get(), mounted_here, &connection);
  if (!reason.empty()) {
    if (mounted_here) {
      // A Break that ended the request must not keep the mount.
      GioCall undo(Context(), break_key_);
      Unmount(undo, mount.get());
    }
    return fail(reason);
  }
  Record(NetworkConnectRecord(local_name, network_path, !password.empty(),
                              "-> " + QuoteForTrace(connection.directory)));
  return NetResult::kSuccess;
}

NetResult GvfsNetworkDrives::CancelConnection(std::string_view local_name,
                                              bool force) {
  auto done = [&](const std::string& outcome) {
    Record(NetworkDisconnectRecord(local_name, force, outcome));
    return outcome.rfind("failed: ", 0) == 0 ? NetResult::kFailed
                                             : NetResult::kSuccess;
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
  if (!mount && (!IsNotMounted(error) || call.broken())) {
    return done("failed: " + ReasonOf(error.get(), call));
  }
  std::optional<NetworkConnection> sharing;
  for (const NetworkConnection& other : drives_.Connections()) {
    if (other.letter != letter && other.mount == connection->mount) {
      sharing = other;
    }
  }
  std::string outcome = "-> the mount was gone";
  if (mount && sharing) {
    // The other letter keeps the mount, and undoes it when it goes.
    sharing->mounted_here = sharing->mounted_here || connection->mounted_here;
    drives_.Replace(*sharing);
    outcome = std::string("-> the mount stays for ") + sharing->letter + ":";
  } else if (mount && connection->mounted_here) {
    reason = Unmount(call, mount.get());
    if (!reason.empty()) return done("failed: " + reason);
    outcome = "-> unmounted";
  } else if (mount) {
    outcome = "-> the mount was there before and stays";
  }
  drives_.Remove(letter);
  return done(outcome);
}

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
      return NetResult::kSuccess;
    case Liveness::kGone:
      drives_.Remove(letter);
      Record(
          NetworkGetRecord(local_name, "-> not connected (the mount is gone)"));
      return NetResult::kNotConnected;
    case Liveness::kUnknown: break;
  }
  return fail(reason);
}

std::unique_ptr<NetworkDrives> CreateGvfsNetworkDrives(
    const NetworkServices& services) {
  return std::make_unique<GvfsNetworkDrives>(services);
}

}  // namespace brisquel
