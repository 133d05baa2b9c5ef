#include "host/posix/dos_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "host/file_system.h"
#include "host/posix/posix_error.h"

namespace brisquel {

namespace {

constexpr char kDosAttributeName[] = "user.DOSATTRIB";

// The bits the extended attribute gives; the others follow from the file.
constexpr int kExtendedBits =
    dos_attr::kHidden | dos_attr::kSystem | dos_attr::kArchive;
// The bits SETATTR may change; read-only is written to the extended
// attribute as well, so that other tools see the same set.
constexpr int kSettableBits = kExtendedBits | dos_attr::kReadOnly;

constexpr mode_t kAllWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// The attribute text begins with the attributes in hex, "0x20", ended by a
// NUL; newer writers put a binary record after that NUL, which the text
// already sums up. Nothing when there is no readable value.
std::optional<unsigned long> StoredBits(const std::string& path) {
  char value[256];
  ssize_t length =
      getxattr(path.c_str(), kDosAttributeName, value, sizeof(value) - 1);
  if (length < 3) return std::nullopt;
  value[length] = '\0';
  if (value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) {
    return std::nullopt;
  }
  char* end = nullptr;
  unsigned long bits = std::strtoul(value + 2, &end, 16);
  if (end == value + 2) return std::nullopt;
  return bits;
}

bool IsDotName(const std::string& name) {
  return name.size() > 1 && name[0] == '.' && name != "..";
}

int WriteStoredBits(const std::string& path, unsigned long bits) {
  if (bits == 0) {
    if (removexattr(path.c_str(), kDosAttributeName) == 0 || errno == ENODATA) {
      return dos_error::kNone;
    }
    return PosixError(errno);
  }
  // The text form with its NUL, which every reader of this attribute takes;
  // a binary record an earlier writer left would now disagree, so it goes.
  char value[32];
  int length = std::snprintf(value, sizeof value, "0x%lx", bits) + 1;
  if (setxattr(path.c_str(), kDosAttributeName, value,
               static_cast<size_t>(length), 0) != 0) {
    return PosixError(errno);
  }
  return dos_error::kNone;
}

// The bits of a file whose status is `info`, stored at `path`, named `name`.
int AttributesOf(const struct stat& info, const std::string& path,
                 const std::string& name) {
  int bits = static_cast<int>(StoredBits(path).value_or(0)) & kExtendedBits;
  if (S_ISDIR(info.st_mode)) bits |= dos_attr::kDirectory;
  if ((info.st_mode & S_IWUSR) == 0) bits |= dos_attr::kReadOnly;
  if (IsDotName(name)) bits |= dos_attr::kHidden;
  return bits;
}

}  // namespace

int ReadDosAttributes(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return -1;
  return AttributesOf(info, path,
                      std::filesystem::path(path).filename().string());
}

int ReadDosAttributesAt(int directory_fd, const std::string& directory_path,
                        const std::string& name) {
  struct stat info;
  if (fstatat(directory_fd, name.c_str(), &info, 0) != 0) return -1;
  std::string path = directory_path;
  if (path.empty() || path.back() != '/') path += '/';
  return AttributesOf(info, path + name, name);
}

int WriteDosAttributes(const std::string& path, int attributes) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) {
    return PosixError(errno);
  }
  const bool read_only = (attributes & dos_attr::kReadOnly) != 0;
  const mode_t mode = info.st_mode & 07777;
  const mode_t new_mode = read_only          ? mode & ~kAllWrite
                          : (mode & S_IWUSR) ? mode
                                             : mode | S_IWUSR;
  // Clear read-only first and set it last, so that a file whose extended
  // attribute cannot be written is not left read-only by half a change.
  if (!read_only && new_mode != mode && chmod(path.c_str(), new_mode) != 0) {
    return PosixError(errno);
  }
  const unsigned long kept = StoredBits(path).value_or(0) & ~kSettableBits;
  int result = WriteStoredBits(
      path, kept | static_cast<unsigned long>(attributes & kSettableBits));
  if (read_only && new_mode != mode && chmod(path.c_str(), new_mode) != 0) {
    return PosixError(errno);
  }
  return result;
}

}  // namespace brisquel
