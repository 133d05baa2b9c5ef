/*
 * Works out the program's per-user and shared directories from the environment, the password
 * database and the executable's own location. The configuration and runtime paths take an absolute
 * XDG variable first and otherwise build on the home directory; the data path is chosen by testing
 * candidates on disk. Asking for the configuration path also makes it, whereas the runtime path is
 * only put together.
 */
#include "host/posix/paths.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace brisquel {

namespace {

namespace fs = std::filesystem;

std::string HomeDirectory() {
  const char* home = getenv("HOME");
  // An empty HOME counts as unset, or the paths built on it would become relative to the working
  // directory.
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

// mkdir -p, new levels with `mode`; existing ones are left as they are.
void MakeDirectories(const fs::path& path, mode_t mode) {
  std::error_code error;
  if (path.empty() || fs::is_directory(path, error)) return;
  // Parents first, since mkdir makes one level only: with just /h there, /h/.config/brisquel
  // recurses up to /h, then makes .config and brisquel on the way back.
  MakeDirectories(path.parent_path(), mode);
  mkdir(path.c_str(), mode);
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

std::string ConfigDirectory() {
  // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is
  // ignored like an empty one.
  const char* xdg = getenv("XDG_CONFIG_HOME");
  fs::path base = xdg != nullptr && xdg[0] == '/'
                      ? fs::path(xdg)
                      : fs::path(HomeDirectory()) / ".config";
  fs::path directory = base / "brisquel";
  MakeDirectories(directory, 0700);
  return directory.string();
}

std::string RuntimeDirectory() {
  fs::path base;
  if (const char* runtime = getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/') {
    base = runtime;
  } else if (const char* cache = getenv("XDG_CACHE_HOME");
             cache != nullptr && cache[0] == '/') {
    base = cache;
  } else {
    base = fs::path(HomeDirectory()) / ".cache";
  }
  return (base / "brisquel").string();
}

bool MakePrivateDirectory(const std::string& path) {
  MakeDirectories(path, 0700);
  return IsDirectory(path);
}

std::string DataDirectory() {
#ifdef BRISQUEL_DATA_DIR
  fs::path compiled_in = BRISQUEL_DATA_DIR;
#else
  fs::path compiled_in;
#endif
  if (!compiled_in.empty() && IsDirectory(compiled_in)) {
    return compiled_in.string();
  }
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // bin/brisquel, and libexec/brisquel/brisquel-display.
    for (const char* up : {"..", "../.."}) {
      // From /opt/b/bin the first step gives /opt/b/share/brisquel; from /opt/b/libexec/brisquel
      // the second one does. The `..` parts are removed as text, without following links.
      fs::path relative = (executable.parent_path() / up / "share" / "brisquel")
                              .lexically_normal();
      if (IsDirectory(relative)) return relative.string();
    }
  }
  return compiled_in.string();
}

}  // namespace brisquel
