// Facts about the system that the string and numeric keywords report.
// Called on the runner's thread only; every backend answers each of them
// (made-up facts where the system has none), CreateTempFile empty when it
// cannot make the file.
#ifndef BRISQUEL_HOST_SYSTEM_INFO_H_
#define BRISQUEL_HOST_SYSTEM_INFO_H_

#include <cstdint>
#include <string>

namespace brisquel {

// Processor and mode flags, as the CPU and MODE keywords test them.
namespace win_flags {
inline constexpr uint16_t k286 = 0x02;
inline constexpr uint16_t k386 = 0x04;
inline constexpr uint16_t k486 = 0x08;
inline constexpr uint16_t kStandard = 0x10;
inline constexpr uint16_t kEnhanced = 0x20;
inline constexpr uint16_t k8086 = 0x40;
inline constexpr uint16_t k80186 = 0x80;
}  // namespace win_flags

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The configuration directory (where WIN.INI lives).
  virtual std::string WindowsDirectory() = 0;
  // The program's data directory.
  virtual std::string SystemDirectory() = 0;
  virtual uint16_t WinFlags() = 0;
  // major * 100 + minor.
  virtual int WindowsVersion() = 0;
  virtual int DosVersion() = 0;
  // A new unique, empty file in the temporary directory that only this
  // user may read or write, left there to hold the name. Empty on failure.
  virtual std::string CreateTempFile(std::string_view prefix) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SYSTEM_INFO_H_
