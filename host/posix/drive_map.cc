/*
 * Builds a drive map from a small text file laid over the default map. Loading reads the whole
 * file and hands its text to the parser, which trims, skips or parses one line at a time into a
 * copy of the map. Problems travel upwards as strings, gaining the line number in the parser and
 * the file path in the loader; an empty string from the line parser means success.
 */
#include "host/posix/drive_map.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace brisquel {

namespace {

std::string_view Trim(std::string_view text) {
  // The carriage return is included because getline removes only the newline from a CRLF line.
  const char* kSpaces = " \t\r";
  size_t start = text.find_first_not_of(kSpaces);
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(kSpaces);
  return text.substr(start, end - start + 1);
}

bool IsSkipped(std::string_view line) {
  return line.empty() || line[0] == ';' || line[0] == '#' ||
         line == "[drives]" || line == "[DRIVES]";
}

// "/mnt/data/" and "/mnt//data" become "/mnt/data"; "/" stays.
std::string CleanDirectory(std::string_view directory) {
  std::string clean =
      std::filesystem::path(directory).lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

// One `LETTER=DIRECTORY` line into `letter` and `directory`, or a reason.
std::string ParseLine(std::string_view line, char* letter,
                      std::string* directory) {
  // The first "=" divides the line, so a directory may contain more of them: "D=/a=b" maps D to
  // /a=b.
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "expected LETTER=/directory";
  std::string_view name = Trim(line.substr(0, equals));
  std::string_view value = Trim(line.substr(equals + 1));
  char first = name.empty() ? '\0' : name[0];
  // Lower-case ASCII letters lie 32 above upper-case ones: 'd' (100) becomes 'D' (68).
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  if (name.size() != 1 || first < 'A' || first > 'Z') {
    return "a drive is one letter A to Z";
  }
  if (value.empty() || value[0] != '/') {
    return "the directory must be an absolute path";
  }
  *letter = first;
  *directory = CleanDirectory(value);
  return "";
}

}  // namespace

bool ParseDriveMap(std::string_view text, DriveMap* drives,
                   std::string* error) {
  // Work goes on in a copy, so an error halfway leaves the caller's map as it was.
  DriveMap result = *drives;
  // Kept apart from `result`, which may already hold C from the default map; a first line for C
  // has to replace that entry, not count as a duplicate.
  std::set<char> named;
  std::istringstream lines{std::string(text)};
  int number = 0;
  for (std::string raw; std::getline(lines, raw);) {
    // Counted before skipping, so reported numbers match the lines of the file.
    ++number;
    std::string_view line = Trim(raw);
    if (IsSkipped(line)) continue;
    char letter = 0;
    std::string directory;
    std::string problem = ParseLine(line, &letter, &directory);
    // The letter is recorded only after a successful parse, since it is still 0 otherwise.
    if (problem.empty() && !named.insert(letter).second) {
      problem = std::string("drive ") + letter + ": is given twice";
    }
    if (!problem.empty()) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    result[letter] = directory;
  }
  *drives = std::move(result);
  return true;
}

bool LoadDriveMap(const std::string& config_directory, DriveMap* drives,
                  std::string* error) {
  *drives = DefaultDriveMap();
  const std::string path =
      (std::filesystem::path(config_directory) / kDriveMapFileName).string();
  std::error_code status_error;
  // Only absence means the default map. Other status failures, such as a forbidden directory, go
  // on to the open below, which reports them.
  if (std::filesystem::status(path, status_error).type() ==
      std::filesystem::file_type::not_found) {
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read the drive map: " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseDriveMap(text.str(), drives, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace brisquel
