// The Linux file layer's batch: a command's directories opened once, each
// file reached relative to them, the target directory's names read once.
#ifndef BRISQUEL_HOST_POSIX_POSIX_FILE_BATCH_H_
#define BRISQUEL_HOST_POSIX_POSIX_FILE_BATCH_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/file_system.h"
#include "host/posix/file_descriptor.h"

namespace brisquel {

class PosixFileBatch final : public FileBatch {
 public:
  // Linux paths, as ResolvePath gives them: empty when no drive holds the
  // place; `target` also empty when nothing is copied.
  PosixFileBatch(std::string directory, std::string target);

  std::vector<FoundFile> FindFiles(std::string_view name_pattern,
                                   int attribute_mask) override;
  int CopyFile(std::string_view name, std::string_view target_name) override;
  bool DeleteFile(std::string_view name) override;

 private:
  struct Place {
    explicit Place(std::string linux_path);
    std::string path;
    FileDescriptor fd;  // O_PATH: also a directory one may not read
    int error = 0;      // why it could not be opened
  };
  // The spelling under which `name` is written into the target: as it
  // stands when a file has that name or none has it in any case, else the
  // smallest one that equals it without regard to case (as ResolvePath
  // finds it). `exists` tells whether a file of that name was there.
  std::string TargetSpelling(std::string_view name, bool* exists);
  void ReadTargetNames();
  void NoteTargetName(const std::string& name);
  void ForgetTargetName(const std::string& name);

  Place directory_;
  Place target_;
  bool names_read_ = false;
  bool names_known_ = false;  // false: the target cannot be listed
  std::unordered_set<std::string> names_;
  // FoldCaseKey of a name -> the smallest name with that key.
  std::unordered_map<std::string, std::string> by_key_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_FILE_BATCH_H_
