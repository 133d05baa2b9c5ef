// The drive map file: which Linux directory each drive letter stands for.
#ifndef BRISQUEL_HOST_POSIX_DRIVE_MAP_H_
#define BRISQUEL_HOST_POSIX_DRIVE_MAP_H_

#include <string>
#include <string_view>

#include "host/posix/dos_paths.h"

namespace brisquel {

// Its name in the configuration directory.
inline constexpr std::string_view kDriveMapFileName = "drives.ini";

// Reads lines `LETTER=/absolute/directory` (letters in either case, spaces
// around either part ignored) over the default map, so C: stays / unless a
// line names it. Blank lines, lines beginning with ";" or "#" and a
// "[drives]" heading are passed over. Any other line, a relative directory
// or a letter given twice makes it return false with `error` saying which
// line; `drives` is then left as it was.
bool ParseDriveMap(std::string_view text, DriveMap* drives, std::string* error);

// The map of `config_directory`/drives.ini; the default map when the file
// does not exist. False with `error` naming the file when it cannot be read
// or parsed.
bool LoadDriveMap(const std::string& config_directory, DriveMap* drives,
                  std::string* error);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_DRIVE_MAP_H_
