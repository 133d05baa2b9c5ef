/*
 * Turns INI text into a list of lines, answers lookups by scanning that list, and writes changes
 * back into it. Nothing is indexed: Get() and Set() first find the header with FindSection(), then
 * search the lines below it with FindKey(), which stops at the index from SectionEnd(). Line
 * indexes are therefore good only until Set() inserts a line. Trim(), SectionName() and EntryOf()
 * return views into the line they are given, so a result must be copied before that line changes.
 */
#include "host/posix/ini_document.h"

#include "base/text.h"

namespace brisquel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// The section name of a header line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line[0] != '[') return std::nullopt;
  size_t close = line.find(']');
  // Without a ']' the name runs to the end of the line, so "[Windows" and "[Windows]" both give
  // "Windows"; for the latter close is 8 and 7 characters are taken from index 1.
  return Trim(
      line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

std::optional<Entry> EntryOf(std::string_view line) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[') {
    return std::nullopt;
  }
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Entry{Trim(trimmed.substr(0, equals)),
               Trim(trimmed.substr(equals + 1))};
}

bool HasLineBreakOrNul(std::string_view text) {
  // The length is given because a view made from the plain literal would end before the NUL and
  // never look for it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) !=
         std::string_view::npos;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument document;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    document.byte_order_mark_ = true;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    document.lines_.emplace_back(line);
    // A last line without a line feed gives end == npos; the rest is then consumed whole, since
    // npos + 1 would wrap to 0 and the loop would never finish.
    bytes.remove_prefix(end == bytes.npos ? bytes.size() : end + 1);
  }
  return document;
}

std::optional<std::string> IniDocument::Get(std::string_view section,
                                            std::string_view key) const {
  std::optional<size_t> header = FindSection(section);
  if (!header) return std::nullopt;
  std::optional<size_t> line = FindKey(*header, key);
  if (!line) return std::nullopt;
  // FindKey() returns only lines for which EntryOf() gave an entry, so the result can be
  // dereferenced unchecked.
  std::string_view value = EntryOf(lines_[*line])->value;
  if (IsValidUtf8(value)) return std::string(value);
  return Windows1252ToUtf8(value);
}

void IniDocument::Set(std::string_view section, std::string_view key,
                      std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  value = Trim(value);
  std::optional<size_t> header = FindSection(section);
  if (!header) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::string(key) + "=" + std::string(value));
    return;
  }
  if (std::optional<size_t> line = FindKey(*header, key)) {
    // Keep the spelling the file already uses for the name.
    std::string name(EntryOf(lines_[*line])->key);
    // The line is rebuilt, so spacing around '=' goes: "Load = clock.exe" set to "x" becomes
    // "Load=x".
    lines_[*line] = name + "=" + std::string(value);
    return;
  }
  // After the section's last line that is not blank, so that the blank
  // lines separating it from the next section stay where they are.
  size_t insert = SectionEnd(*header);
  while (insert > *header + 1 && Trim(lines_[insert - 1]).empty()) --insert;
  // With the header at 1, an entry at 2, a blank line at 3 and the next header at 4, insert drops
  // from 4 to 3 and the new entry lands above the blank line.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert),
                std::string(key) + "=" + std::string(value));
}

std::string IniDocument::Serialize() const {
  std::string bytes;
  if (byte_order_mark_) bytes += kByteOrderMark;
  for (const std::string& line : lines_) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

bool IniDocument::IsValidSection(std::string_view section) {
  section = Trim(section);
  return !section.empty() && !HasLineBreakOrNul(section) &&
         section.find(']') == std::string_view::npos;
}

bool IniDocument::IsValidKey(std::string_view key) {
  key = Trim(key);
  return !key.empty() && !HasLineBreakOrNul(key) && key[0] != ';' &&
         key[0] != '[' && key.find('=') == std::string_view::npos;
}

bool IniDocument::IsValidValue(std::string_view value) {
  return !HasLineBreakOrNul(value);
}

std::optional<size_t> IniDocument::FindSection(std::string_view section) const {
  section = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::optional<std::string_view> name = SectionName(lines_[i]);
    if (name && EqualsIgnoreCase(*name, section)) return i;
  }
  return std::nullopt;
}

size_t IniDocument::SectionEnd(size_t header) const {
  size_t end = header + 1;
  while (end < lines_.size() && !SectionName(lines_[end])) ++end;
  return end;
}

std::optional<size_t> IniDocument::FindKey(size_t header,
                                           std::string_view key) const {
  key = Trim(key);
  size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    std::optional<Entry> entry = EntryOf(lines_[i]);
    if (entry && EqualsIgnoreCase(entry->key, key)) return i;
  }
  return std::nullopt;
}

}  // namespace brisquel
