// The DOS-style file layer: drive letters, backslashes, DOS attributes.
// Called on the runner's thread only. Failures answer the DOS error number
// the platform's error maps to (dos_error::kNone on success); a file system
// that cannot do a thing at all says so the same way.
#ifndef BRISQUEL_HOST_FILE_SYSTEM_H_
#define BRISQUEL_HOST_FILE_SYSTEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/text_file.h"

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
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kCurrentDirectory = 16;  // it cannot be removed
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kFileExists = 80;
}  // namespace dos_error

// One entry found by a directory search: its name without the directory.
struct FoundFile {
  std::string name;
  int attributes = 0;  // dos_attr bits
};

struct LoadedFile {
  std::string bytes;
  std::string full_path;  // the Linux path that was read
  size_t size = 0;        // the size the file had when opened
};

// One directory, and a target directory for copies, looked up once for a
// command that goes through many files in it (COPY, DEL, REN). Each call does
// what the FileSystem call of the same name does on the name inside the
// directory; names are as FindFiles found them, or as the command makes them.
class FileBatch {
 public:
  virtual ~FileBatch() = default;
  virtual std::vector<FoundFile> FindFiles(std::string_view name_pattern,
                                           int attribute_mask) = 0;
  virtual int CopyFile(std::string_view name, std::string_view target_name) = 0;
  virtual bool DeleteFile(std::string_view name) = 0;
  // Renames the file `name` of the directory to `new_name` in the same
  // directory.
  virtual int RenameFile(std::string_view name, std::string_view new_name) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Paths below are DOS or Linux paths (see ResolvePath). Relative ones start
  // from the current directory of the drive they name, or of the current
  // drive; results that are ints are dos_error values.

  // The DOS attribute bits of a file or directory, or -1 when it cannot be
  // found.
  virtual int GetAttributes(std::string_view path) = 0;
  // The current drive and directory as C:\DIR\SUB.
  virtual std::string CurrentDirectory() = 0;
  // Maps a DOS or Linux path to the Linux path it names (found without
  // regard to case when it does not exist as written).
  virtual std::string ResolvePath(std::string_view path) = 0;
  // `path` made absolute, in drive form (C:\DIR\NAME) with the spelling
  // found on disk; empty when it names a drive that does not exist.
  virtual std::string FullPath(std::string_view path) = 0;

  // Makes drive `letter` (either case) current; false when there is none.
  virtual bool SelectDrive(char letter) = 0;
  // Makes an existing directory the current directory of its drive. A path
  // with a drive letter leaves the current drive as it is (as DOS does); a
  // path without one names a place, and its drive becomes current too.
  virtual int ChangeDirectory(std::string_view path) = 0;
  virtual int MakeDirectory(std::string_view path) = 0;
  // An empty directory that is no drive's root or current directory.
  virtual int RemoveDirectory(std::string_view path) = 0;

  // Reads a whole file of at most `limit` bytes. Returns a dos_error value:
  // kNone with `file` filled; or the open's error. A file over the limit
  // returns kNone with `file->size` set and `file->bytes` empty, so callers
  // report their own "too large".
  virtual int ReadWholeFile(std::string_view path, size_t limit,
                            LoadedFile* file) = 0;
  // Deletes a regular file that is not read-only (also for a user whom the
  // permissions would let).
  virtual bool DeleteFile(std::string_view path) = 0;
  // Renames without ever replacing: a `to` that exists, in any case, gives
  // kFileExists unless it is `from` itself under another case.
  virtual int RenameFile(std::string_view from, std::string_view to) = 0;
  // Copies a regular file's bytes to `to`, creating it or truncating it. The
  // same file under two names, or a read-only target, is refused untouched;
  // a target that fails part-way is removed. kNotEnoughMemory when no copy
  // buffer can be had.
  virtual int CopyFile(std::string_view from, std::string_view to) = 0;
  // Gives the file exactly the read-only, hidden, system and archive bits of
  // `attributes`; the others are ignored.
  virtual int SetAttributes(std::string_view path, int attributes) = 0;

  // The entries that match `pattern`: an optional drive and directory, then
  // a name with DOS wildcards (see DosWildcardMatch), found without regard
  // to case. `attribute_mask` 0 finds plain files only (read-only and
  // archive included); hidden, system and directory entries need their bit.
  // Sorted by name in byte order, so that every run lists a directory the
  // same way. A directory that does not exist gives an empty list.
  virtual std::vector<FoundFile> FindFiles(std::string_view pattern,
                                           int attribute_mask) = 0;

  // The files of `directory` (the directory part of a pattern as written,
  // empty for the current directory) and, for copies, of
  // `target_directory`. The default hands each name, joined to its
  // directory, to the calls above; a layer that can keep a directory open
  // looks both up once instead.
  virtual std::unique_ptr<FileBatch> OpenBatch(
      std::string_view directory, std::string_view target_directory);

  // Opens an existing file (not a directory) for reading from its start.
  virtual int OpenTextFile(std::string_view path,
                           std::unique_ptr<TextFileReader>* reader) = 0;
  // Creates the file, or empties an existing one, for writing. A read-only
  // file is refused untouched (also for a user whom the permissions would
  // let); a device is written as it is.
  virtual int CreateTextFile(std::string_view path,
                             std::unique_ptr<TextFileWriter>* writer) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_FILE_SYSTEM_H_
