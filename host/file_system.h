// The DOS-style file layer: drive letters, backslashes, DOS attributes.
#ifndef BRISQUEL_HOST_FILE_SYSTEM_H_
#define BRISQUEL_HOST_FILE_SYSTEM_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brisquel {

namespace dos_attr {
inline constexpr int kReadOnly = 0x01;
inline constexpr int kHidden = 0x02;
inline constexpr int kSystem = 0x04;
inline constexpr int kVolume = 0x08;
inline constexpr int kDirectory = 0x10;
inline constexpr int kArchive = 0x20;
}  // namespace dos_attr

// DOS error numbers reported by the file layer.
namespace dos_error {
inline constexpr int kNone = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadFault = 30;
}  // namespace dos_error

struct LoadedFile {
  std::string bytes;
  std::string full_path;  // the Linux path that was read
  size_t size = 0;        // the size the file had when opened
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The DOS attribute bits of a file or directory, or -1 when it cannot be
  // found.
  virtual int GetAttributes(std::string_view path) = 0;
  // The current drive and directory as C:\DIR\SUB.
  virtual std::string CurrentDirectory() = 0;
  // Maps a DOS or Linux path to the Linux path it names (found without
  // regard to case when it does not exist as written).
  virtual std::string ResolvePath(std::string_view path) = 0;

  // Reads a whole file of at most `limit` bytes. Returns a dos_error value:
  // kNone with `file` filled; or the open's error. A file over the limit
  // returns kNone with `file->size` set and `file->bytes` empty, so callers
  // report their own "too large".
  virtual int ReadWholeFile(std::string_view path, size_t limit,
                            LoadedFile* file) = 0;
  virtual bool DeleteFile(std::string_view path) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_FILE_SYSTEM_H_
