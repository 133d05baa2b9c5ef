// System facts on Linux, in the encodings the keywords report.
#ifndef BRISQUEL_HOST_POSIX_POSIX_SYSTEM_INFO_H_
#define BRISQUEL_HOST_POSIX_POSIX_SYSTEM_INFO_H_

#include <string>
#include <string_view>

#include "host/system_info.h"

namespace brisquel {

// The X protocol version (11.0) as major * 100 + minor. It is a constant of
// the window system, so no display connection is needed to report it.
inline constexpr int kWindowSystemVersion = 1100;

// A kernel release such as "6.1.0-18-amd64" as major * 100 + minor (601);
// 0 when it does not begin with a number.
int KernelVersionNumber(std::string_view release);

class PosixSystemInfo final : public SystemInfo {
 public:
  // The Windows directory scripts see is the configuration directory, the
  // system directory the program's data directory.
  PosixSystemInfo(std::string config_directory, std::string data_directory)
      : config_directory_(std::move(config_directory)),
        data_directory_(std::move(data_directory)) {}

  std::string WindowsDirectory() override { return config_directory_; }
  std::string SystemDirectory() override { return data_directory_; }
  // On x86 the 486 flag, elsewhere no processor flag ("Undefined"); always
  // the enhanced-mode flag.
  uint16_t WinFlags() override;
  int WindowsVersion() override { return kWindowSystemVersion; }
  // The running kernel's version.
  int DosVersion() override;
  // <TMPDIR or /tmp>/<prefix>XXXXXX.TMP; slashes in the prefix are dropped.
  std::string CreateTempFile(std::string_view prefix) override;

 private:
  std::string config_directory_;
  std::string data_directory_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_POSIX_SYSTEM_INFO_H_
