// Profile (INI) files on Linux. WIN.INI is <config>/win.ini; a file named
// without a directory lives in the configuration directory (which scripts
// see as the Windows directory); a name with a drive or directory is a path
// resolved by the file layer. Writes are atomic and safe against other
// processes writing the same file (see locked_file.h).
#ifndef BRISQUEL_HOST_POSIX_POSIX_PROFILES_H_
#define BRISQUEL_HOST_POSIX_POSIX_PROFILES_H_

#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/profiles.h"

namespace brisquel {

class PosixProfiles final : public ProfileService {
 public:
  // `files` resolves DOS paths and must outlive this object.
  PosixProfiles(std::string config_directory, FileSystem& files)
      : config_directory_(std::move(config_directory)), files_(files) {}

  std::string GetString(std::string_view file, std::string_view section,
                        std::string_view key,
                        std::string_view fallback) override;
  // Also false for a name or value that a line cannot hold as it stands
  // (an empty name, a line break, '=' in the entry name, ']' in the section
  // name), so a script cannot change other entries by writing one.
  bool WriteString(std::string_view file, std::string_view section,
                   std::string_view key, std::string_view value) override;

  // The Linux path of the profile file a script names.
  std::string ProfilePath(std::string_view file);

 private:
  std::string config_directory_;
  FileSystem& files_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_PROFILES_H_
