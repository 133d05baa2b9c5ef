// A profile (INI) file held as its lines and edited in place, so that
// comments, blank lines, order and spelling survive a write.
#ifndef BRISQUEL_HOST_POSIX_INI_DOCUMENT_H_
#define BRISQUEL_HOST_POSIX_INI_DOCUMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

// Sections are "[name]" lines; entries are "name=value" lines below them;
// lines beginning with ';' are comments. Section and entry names are
// compared without regard to case and without surrounding spaces; the first
// section and the first entry of a name count.
class IniDocument {
 public:
  // Reads CR LF and LF lines; a UTF-8 byte-order mark is kept.
  static IniDocument Parse(std::string_view bytes);

  // The value without surrounding spaces (read as Windows-1252 when it is
  // not UTF-8), or nothing when the section or entry is missing.
  std::optional<std::string> Get(std::string_view section,
                                 std::string_view key) const;
  // Replaces the entry's value, or adds the entry at the end of its section,
  // or the section at the end of the document.
  // REQUIRES: IsValidSection(section), IsValidKey(key),
  // IsValidValue(value).
  void Set(std::string_view section, std::string_view key,
           std::string_view value);

  // The document with CR LF after every line.
  std::string Serialize() const;

  // Texts that a written line could not hold without changing the file's
  // structure (line breaks, a ']' ending a section name early, ...).
  static bool IsValidSection(std::string_view section);
  static bool IsValidKey(std::string_view key);
  static bool IsValidValue(std::string_view value);

 private:
  // Index of the section's header line, or nothing.
  std::optional<size_t> FindSection(std::string_view section) const;
  // One past the section's last line (the next header or the end).
  size_t SectionEnd(size_t header) const;
  std::optional<size_t> FindKey(size_t header, std::string_view key) const;

  std::vector<std::string> lines_;
  bool byte_order_mark_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_INI_DOCUMENT_H_
