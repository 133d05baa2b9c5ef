#include "host/sim/sim_system_info.h"

#include <stdlib.h>
#include <unistd.h>

namespace brisquel {
namespace {

constexpr size_t kMaxPrefix = 32;
constexpr char kSuffix[] = ".tmp";

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string SimSystemInfo::CreateTempFile(std::string_view prefix) {
  const char* directory = getenv("TMPDIR");
  std::string path =
      directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
  if (path.back() != '/') path += '/';
  // The prefix comes from a script: it may name no other directory.
  size_t kept = 0;
  for (char c : prefix) {
    if (IsNameCharacter(c) && kept < kMaxPrefix) {
      path += c;
      ++kept;
    }
  }
  path += "XXXXXX";
  path += kSuffix;
  int fd = mkstemps(path.data(), sizeof(kSuffix) - 1);
  if (fd < 0) return std::string();
  close(fd);
  return path;
}

}  // namespace brisquel
