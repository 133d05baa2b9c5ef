#include "host/file_system.h"

#include <string>

namespace brisquel {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveOnly(std::string_view path) {
  return path.size() == 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') ||
          (path[0] >= 'a' && path[0] <= 'z'));
}

// `name` in `directory` as the commands write it: a separator between them
// unless the directory ends in one or is a drive alone ("C:NAME").
std::string InDirectory(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  if (!joined.empty() && !IsSeparator(joined.back()) && !IsDriveOnly(joined)) {
    joined += joined[0] == '/' ? '/' : '\\';
  }
  joined += name;
  return joined;
}

// A batch that hands every name, joined to its directory, to the file layer.
class JoiningBatch final : public FileBatch {
 public:
  JoiningBatch(FileSystem& files, std::string_view directory,
               std::string_view target_directory)
      : files_(files), directory_(directory), target_(target_directory) {}

  std::vector<FoundFile> FindFiles(std::string_view name_pattern,
                                   int attribute_mask) override {
    return files_.FindFiles(InDirectory(directory_, name_pattern),
                            attribute_mask);
  }
  int CopyFile(std::string_view name, std::string_view target_name) override {
    return files_.CopyFile(InDirectory(directory_, name),
                           InDirectory(target_, target_name));
  }
  bool DeleteFile(std::string_view name) override {
    return files_.DeleteFile(InDirectory(directory_, name));
  }
  int RenameFile(std::string_view name, std::string_view new_name) override {
    return files_.RenameFile(InDirectory(directory_, name),
                             InDirectory(directory_, new_name));
  }

 private:
  FileSystem& files_;
  std::string directory_;
  std::string target_;
};

}  // namespace

std::unique_ptr<FileBatch> FileSystem::OpenBatch(
    std::string_view directory, std::string_view target_directory) {
  return std::make_unique<JoiningBatch>(*this, directory, target_directory);
}

}  // namespace brisquel
