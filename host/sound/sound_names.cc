// Finding a sound by name: configured entries, files, theme sounds.
#include "host/sound/sound_names.h"

#include <array>
#include <utility>
#include <vector>

#include "base/text.h"

namespace brisquel {
namespace {

// The system sounds of the old [sounds] section and the theme's events that
// stand for them today.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7>
    kClassicSounds = {{
        {"SystemAsterisk", "dialog-information"},
        {"SystemExclamation", "dialog-warning"},
        {"SystemHand", "dialog-error"},
        {"SystemQuestion", "dialog-question"},
        {"SystemDefault", "bell"},
        {"SystemStart", "desktop-login"},
        {"SystemExit", "desktop-logout"},
    }};

std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Event ids are short words such as "dialog-warning"; anything with a dot,
// a separator or a space is a file name that was not found.
bool IsEventWord(std::string_view text) {
  if (text.empty() || text.size() > 64 || !IsAsciiLetter(text[0])) {
    return false;
  }
  for (char c : text) {
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

// A name without a drive or directory, which the sound service also looks
// for where the system keeps its sounds.
bool IsBareName(std::string_view name) {
  return name.find_first_of("\\/:") == std::string_view::npos;
}

std::string JoinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

SoundTarget FindEvent(std::string_view name) {
  std::string_view classic = ClassicSoundEvent(name);
  if (!classic.empty()) {
    return {SoundTarget::Kind::kEvent, std::string(classic)};
  }
  if (IsEventWord(name)) return {SoundTarget::Kind::kEvent, Utf8Lower(name)};
  return {};
}

}  // namespace

std::string_view ClassicSoundEvent(std::string_view name) {
  for (const auto& [classic, event] : kClassicSounds) {
    if (EqualsIgnoreCase(name, classic)) return event;
  }
  return {};
}

SoundTarget SoundNames::FindFile(std::string_view name) {
  if (name.empty()) return {};
  std::vector<std::string> candidates = {std::string(name)};
  if (IsBareName(name)) {
    for (const std::string& directory :
         {system_.WindowsDirectory(), system_.SystemDirectory()}) {
      if (!directory.empty()) candidates.push_back(JoinPath(directory, name));
    }
  }
  for (const std::string& candidate : candidates) {
    int attributes = files_.GetAttributes(candidate);
    if (attributes >= 0 && (attributes & dos_attr::kDirectory) == 0) {
      return {SoundTarget::Kind::kFile, files_.ResolvePath(candidate)};
    }
  }
  return {};
}

SoundTarget SoundNames::Find(std::string_view name) {
  if (name.empty()) return {};
  std::string entry = profiles_.GetString("", "sounds", name, "");
  if (entry.empty()) {
    SoundTarget file = FindFile(name);
    return file.kind != SoundTarget::Kind::kNone ? file : FindEvent(name);
  }
  std::string_view configured = Trim(
      std::string_view(entry).substr(0, std::string_view(entry).find(',')));
  SoundTarget target = FindFile(configured);
  if (target.kind == SoundTarget::Kind::kNone) target = FindEvent(configured);
  // A configured file that has gone still leaves the theme's sound for a
  // classic name, rather than silence.
  std::string_view classic = ClassicSoundEvent(name);
  if (target.kind == SoundTarget::Kind::kNone && !classic.empty()) {
    target = {SoundTarget::Kind::kEvent, std::string(classic)};
  }
  return target;
}

}  // namespace brisquel
