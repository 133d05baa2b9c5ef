/*
 * Reports the kernel version as one number, processor flags fixed at compile time, and the names
 * of new temporary files. A release string is parsed from the front, each number being cut off the
 * view as it is read. A temporary file is created and closed but left on disk, so its name stays
 * taken.
 */
#include "host/posix/posix_system_info.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

namespace brisquel {

namespace {

constexpr std::string_view kTempSuffix = ".TMP";

std::string TemporaryDirectory() {
  const char* tmpdir = getenv("TMPDIR");
  struct stat info;
  if (tmpdir != nullptr && *tmpdir != '\0' && stat(tmpdir, &info) == 0 &&
      S_ISDIR(info.st_mode)) {
    return tmpdir;
  }
  return "/tmp";
}

// Reads a decimal number at the front of `text` and moves past it.
bool TakeNumber(std::string_view* text, int* value) {
  auto [end, error] =
      std::from_chars(text->data(), text->data() + text->size(), *value);
  // A number too large for an int also fails here, and leaves `value` as it was.
  if (error != std::errc() || end == text->data()) return false;
  text->remove_prefix(static_cast<size_t>(end - text->data()));
  return true;
}

}  // namespace

int KernelVersionNumber(std::string_view release) {
  int major = 0;
  int minor = 0;
  if (!TakeNumber(&release, &major)) return 0;
  if (!release.empty() && release[0] == '.') {
    release.remove_prefix(1);
    if (!TakeNumber(&release, &minor)) minor = 0;
  }
  // The limit keeps a large minor out of the hundreds: 3.250 gives 399, not 550.
  return major * 100 + std::clamp(minor, 0, 99);
}

uint16_t PosixSystemInfo::WinFlags() {
#if defined(__x86_64__) || defined(__i386__)
  return win_flags::k486 | win_flags::kEnhanced;
#else
  return win_flags::kEnhanced;
#endif
}

int PosixSystemInfo::DosVersion() {
  utsname names;
  if (uname(&names) != 0) return 0;
  return KernelVersionNumber(names.release);
}

std::string PosixSystemInfo::CreateTempFile(std::string_view prefix) {
  std::string name(prefix);
  // With no slash left the prefix cannot lead out of the directory: "../x/" becomes "..x".
  std::erase(name, '/');
  std::erase(name, '\0');
  std::string path = TemporaryDirectory();
  if (path.back() != '/') path += '/';
  path += name + "XXXXXX" + std::string(kTempSuffix);
  // Fills in the X's within `path` itself; the suffix length tells it where they end.
  int fd = mkstemps(path.data(), static_cast<int>(kTempSuffix.size()));
  if (fd < 0) return "";
  close(fd);
  return path;
}

}  // namespace brisquel
