// Profile (INI) entries. An empty file name means WIN.INI. Called on the
// runner's thread only. An entry that cannot be read reads as the fallback;
// one that cannot be written answers false.
#ifndef BRISQUEL_HOST_PROFILES_H_
#define BRISQUEL_HOST_PROFILES_H_

#include <string>
#include <string_view>

namespace brisquel {

class ProfileService {
 public:
  virtual ~ProfileService() = default;
  // The entry's value, or `fallback` when the file, section or entry is
  // missing. Sections and entries are found without regard to case.
  virtual std::string GetString(std::string_view file, std::string_view section,
                                std::string_view key,
                                std::string_view fallback) = 0;
  // Writes the entry (creating file and section as needed); false on failure.
  virtual bool WriteString(std::string_view file, std::string_view section,
                           std::string_view key, std::string_view value) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_PROFILES_H_
