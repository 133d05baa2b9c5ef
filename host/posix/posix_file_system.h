// The DOS-style file layer on a Linux file system.
#ifndef BRISQUEL_HOST_POSIX_POSIX_FILE_SYSTEM_H_
#define BRISQUEL_HOST_POSIX_POSIX_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/posix/dos_paths.h"

namespace brisquel {

// Renames `from` in the open directory `from_directory` to `to` in
// `to_directory` (AT_FDCWD: paths from the working directory) and never
// replaces a file: kFileExists when `to` exists. A new spelling of the
// file's own name is no other file, also where the file system folds case
// and so says the new spelling exists. Returns a dos_error value.
int RenameNoReplaceAt(int from_directory, const std::string& from,
                      int to_directory, const std::string& to);

// Drives come from a DriveMap; the current drive and each drive's current
// directory are kept here and start from the process's working directory
// (see StartingDirectories), which is read once and never changed: every
// relative path goes through ResolvePath. Attributes are those of
// dos_attributes.h.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() : PosixFileSystem(DefaultDriveMap()) {}
  explicit PosixFileSystem(DriveMap drives);
  // Starts from `cwd` (absolute) instead of the working directory.
  PosixFileSystem(DriveMap drives, const std::string& cwd);

  int GetAttributes(std::string_view path) override;
  // The Linux path while the current directory lies on no drive.
  std::string CurrentDirectory() override;
  // Empty when the path names a drive the map does not hold.
  std::string ResolvePath(std::string_view path) override;
  // A Linux path when the place lies on no drive.
  std::string FullPath(std::string_view path) override;

  bool SelectDrive(char letter) override;
  int ChangeDirectory(std::string_view path) override;
  int MakeDirectory(std::string_view path) override;
  int RemoveDirectory(std::string_view path) override;

  // Directories and other files that are not regular give kAccessDenied; a
  // failing read gives kReadFault.
  int ReadWholeFile(std::string_view path, size_t limit,
                    LoadedFile* file) override;
  bool DeleteFile(std::string_view path) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int CopyFile(std::string_view from, std::string_view to) override;
  int SetAttributes(std::string_view path, int attributes) override;
  std::vector<FoundFile> FindFiles(std::string_view pattern,
                                   int attribute_mask) override;
  // In posix_file_batch.cc.
  std::unique_ptr<FileBatch> OpenBatch(
      std::string_view directory, std::string_view target_directory) override;
  // In posix_text_files.cc.
  int OpenTextFile(std::string_view path,
                   std::unique_ptr<TextFileReader>* reader) override;
  int CreateTextFile(std::string_view path,
                     std::unique_ptr<TextFileWriter>* writer) override;

  const DriveMap& drives() const { return drives_; }
  // Drives that come and go while the program runs (network drives): a new
  // letter starts at its root; a letter that goes stops being current (C:
  // is current then, or no drive when there is no C:).
  void MapDrive(char letter, const std::string& linux_directory);
  void UnmapDrive(char letter);

 private:
  // Whether `linux_path` is a drive's root or some drive's (or the
  // driveless) current directory.
  bool IsRootOrCurrent(const std::string& linux_path) const;

  DriveMap drives_;
  WorkingDirectories where_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_FILE_SYSTEM_H_
