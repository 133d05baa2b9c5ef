// The Linux file layer's batch: a command's directories opened once, each
// file reached relative to them, each directory's names read once.
#ifndef BRISQUEL_HOST_POSIX_POSIX_FILE_BATCH_H_
#define BRISQUEL_HOST_POSIX_POSIX_FILE_BATCH_H_

#include <map>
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
  int RenameFile(std::string_view name, std::string_view new_name) override;

  // How many times the batch has read a directory's entries.
  int listings() const { return listings_; }

 private:
  // The names of one directory, kept in step with what the batch changes.
  class NameIndex {
   public:
    void Note(const std::string& name);
    void Forget(const std::string& name);
    bool Has(const std::string& name) const { return names_.count(name) != 0; }
    // The names equal to `name` without regard to case, smallest first.
    std::vector<std::string> Spellings(std::string_view name) const;

   private:
    std::unordered_set<std::string> names_;
    // FoldCaseKey of a name -> the names with that key.
    std::unordered_map<std::string, std::vector<std::string>> by_key_;
  };
  struct Place {
    explicit Place(std::string linux_path);
    std::string path;
    FileDescriptor fd;  // O_PATH: also a directory one may not read
    int error = 0;      // why it could not be opened
    bool names_read = false;
    bool names_known = false;  // false: it cannot be listed
    NameIndex names;
    // Temporary files that writers which have ended left beside a name:
    // name -> theirs.
    std::multimap<std::string, std::string> abandoned;
  };
  // Lists the place once, if that has not been done.
  void ReadNames(Place& place);
  // The spelling under which `name` is written into the target: as it
  // stands when a file has that name or none has it in any case, else the
  // smallest one that equals it without regard to case (as ResolvePath
  // finds it). `exists` tells whether a file of that name was there.
  std::string TargetSpelling(std::string_view name, bool* exists);
  void RemoveAbandoned(Place& place, const std::string& name);

  Place directory_;
  Place target_;
  int listings_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_FILE_BATCH_H_
