// Fixed facts about the system for the built-in desktop, so that a script's
// results do not depend on the machine it runs on.
#ifndef BRISQUEL_HOST_SIM_SIM_SYSTEM_INFO_H_
#define BRISQUEL_HOST_SIM_SIM_SYSTEM_INFO_H_

#include <string>
#include <string_view>

#include "host/system_info.h"

namespace brisquel {

class SimSystemInfo final : public SystemInfo {
 public:
  SimSystemInfo(std::string windows_directory, std::string system_directory)
      : windows_directory_(std::move(windows_directory)),
        system_directory_(std::move(system_directory)) {}

  std::string WindowsDirectory() override { return windows_directory_; }
  std::string SystemDirectory() override { return system_directory_; }
  // 486 in enhanced mode unless set otherwise.
  uint16_t WinFlags() override { return win_flags_; }
  int WindowsVersion() override { return windows_version_; }
  int DosVersion() override { return dos_version_; }
  // A real new file in $TMPDIR (or /tmp): the prefix with everything but
  // letters, digits, '_' and '-' dropped (at most 32 bytes of it), six
  // random characters and ".tmp". Returns its Linux path, empty on failure.
  std::string CreateTempFile(std::string_view prefix) override;

  void SetWinFlags(uint16_t flags) { win_flags_ = flags; }
  void SetVersions(int windows_version, int dos_version) {
    windows_version_ = windows_version;
    dos_version_ = dos_version;
  }

 private:
  std::string windows_directory_;
  std::string system_directory_;
  uint16_t win_flags_ = win_flags::k486 | win_flags::kEnhanced;
  int windows_version_ = 310;
  int dos_version_ = 622;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_SYSTEM_INFO_H_
