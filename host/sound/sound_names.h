// How a script's sound name is found: an entry of WIN.INI's [sounds]
// section, a file, or a sound of the desktop's sound theme.
#ifndef BRISQUEL_HOST_SOUND_SOUND_NAMES_H_
#define BRISQUEL_HOST_SOUND_SOUND_NAMES_H_

#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/profiles.h"
#include "host/system_info.h"

namespace brisquel {

struct SoundTarget {
  enum class Kind { kNone, kFile, kEvent };
  Kind kind = Kind::kNone;
  std::string value;  // the Linux path of a file, or the theme's event id

  bool operator==(const SoundTarget&) const = default;
};

// The theme's event id for a classic system sound name (SystemAsterisk,
// SystemHand, ... in any case), or an empty view.
std::string_view ClassicSoundEvent(std::string_view name);

// The references must outlive the object.
class SoundNames {
 public:
  SoundNames(FileSystem& files, ProfileService& profiles, SystemInfo& system)
      : files_(files), profiles_(profiles), system_(system) {}

  // In this order:
  // 1. An entry `name` of WIN.INI's [sounds] section, whose value reads
  //    "file,description": its file, as in 2 and 3. When that finds
  //    nothing, a classic name still has its theme sound (3).
  // 2. A file: a DOS or Linux path through the file layer (drive map, names
  //    found without regard to case). A bare name is also looked for in the
  //    Windows and system directories.
  // 3. A theme sound: a classic name mapped by ClassicSoundEvent, or a word
  //    of letters, digits, '-' and '_', as an event id in lower case
  //    ("bell", "dialog-warning"). Whether the theme has it is the
  //    library's to say.
  // Kind::kNone for an empty name and anything else.
  SoundTarget Find(std::string_view name);

 private:
  SoundTarget FindFile(std::string_view name);

  FileSystem& files_;
  ProfileService& profiles_;
  SystemInfo& system_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SOUND_SOUND_NAMES_H_
