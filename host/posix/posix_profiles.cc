/*
 * Reads and writes single INI entries by parsing the whole file on each call; no text is kept
 * between calls, so a read sees what other processes have written. Both directions first turn the
 * name into a Linux path with ProfilePath. A write parses, changes and serializes inside the
 * callback of EditFileLocked, so it edits the text handed to it there and not an earlier copy.
 */
#include "host/posix/posix_profiles.h"

#include <sys/stat.h>

#include "base/text.h"
#include "host/posix/ini_document.h"
#include "host/posix/locked_file.h"

namespace brisquel {

namespace {

constexpr std::string_view kWinIni = "win.ini";

// "D:x.ini" counts too: it has no separator, but its drive decides the place.
bool HasDirectory(std::string_view file) {
  return file.find_first_of("/\\") != std::string_view::npos ||
         (file.size() >= 2 && file[1] == ':');
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string PosixProfiles::GetString(std::string_view file,
                                     std::string_view section,
                                     std::string_view key,
                                     std::string_view fallback) {
  std::string bytes;
  if (!ReadFileBytes(ProfilePath(file), &bytes)) return std::string(fallback);
  std::optional<std::string> value =
      IniDocument::Parse(bytes).Get(section, key);
  // An entry that is present but empty gives "", not the fallback.
  return value ? *value : std::string(fallback);
}

bool PosixProfiles::WriteString(std::string_view file, std::string_view section,
                                std::string_view key, std::string_view value) {
  if (!IniDocument::IsValidSection(section) || !IniDocument::IsValidKey(key) ||
      !IniDocument::IsValidValue(value)) {
    return false;
  }
  std::string path = ProfilePath(file);
  // Empty when the name uses an unmapped drive.
  if (path.empty()) return false;
  return EditFileLocked(path, [&](std::string* bytes) {
    IniDocument document = IniDocument::Parse(*bytes);
    document.Set(section, key, value);
    *bytes = document.Serialize();
    return true;
  });
}

std::string PosixProfiles::ProfilePath(std::string_view file) {
  if (file.empty()) file = kWinIni;
  if (HasDirectory(file)) return files_.ResolvePath(file);
  // Going through ResolvePath lets MYAPP.INI find an existing MyApp.ini.
  std::string path =
      files_.ResolvePath(config_directory_ + "/" + std::string(file));
  // WIN.INI named outright is the same file as the default, even before
  // that file exists.
  if (!Exists(path) && EqualsIgnoreCase(file, kWinIni)) {
    return config_directory_ + "/" + std::string(kWinIni);
  }
  return path;
}

}  // namespace brisquel
