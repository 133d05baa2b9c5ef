#include "host/net/gvfs_mounts.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>

#include "host/network_drives.h"

namespace brisquel {

namespace {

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

std::string UriOf(GFile* file) {
  char* uri = g_file_get_uri(file);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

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

std::string MountLocation(GioCall& call, GFile* file,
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

std::string UnmountWithForce(GioCall& call, GMount* mount) {
  g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_FORCE, nullptr,
                                 call.cancellable(), GioCall::OnReady, &call);
  GObjectPtr<GAsyncResult> result = call.Wait();
  GError* failure = nullptr;
  bool unmounted =
      g_mount_unmount_with_operation_finish(mount, result.get(), &failure);
  GErrorPtr error(failure);
  return unmounted ? "" : ReasonOf(error.get(), call);
}

std::string LocalDirectory(GioCall& call, GFile* file, std::string* directory) {
  char* path = g_file_get_path(file);
  if (path == nullptr) {
    return "the mount has no local directory (is gvfsd-fuse running?)";
  }
  *directory = path;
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
    listable = Listable(*directory, cancellable);
  });
  if (!listable) {
    return call.broken() ? ReasonOf(nullptr, call)
                         : "its local directory cannot be read";
  }
  return "";
}

}  // namespace brisquel
