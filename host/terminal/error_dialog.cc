#include "host/terminal/error_dialog.h"

#include <cctype>
#include <cstdio>

#include "base/text.h"

namespace brisquel {

namespace {

// NETCONNECT's password goes to the mount and nowhere else; the line shows
// the command but none of its arguments, wherever it stands (after an IF
// too). The end of the keyword, or npos when the line has none.
constexpr std::string_view kSecretCommand = "NETCONNECT";

size_t SecretCommandEnd(std::string_view text) {
  for (size_t at = 0; at + kSecretCommand.size() <= text.size(); ++at) {
    const bool starts_word =
        at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
    const size_t end = at + kSecretCommand.size();
    const bool ends_word = end == text.size() || text[end] == ' ';
    if (starts_word && ends_word &&
        EqualsIgnoreCase(text.substr(at, kSecretCommand.size()),
                         kSecretCommand)) {
      return end;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string ScriptLineExcerpt(int line, std::string_view text) {
  char number[16];
  std::snprintf(number, sizeof number, "%5d | ", line);
  std::string excerpt = number;
  const size_t secret = SecretCommandEnd(text);
  if (secret != std::string_view::npos) {
    text = text.substr(0, secret);
    if (CountUtf8Chars(text) <= kExcerptCharacters) {
      return excerpt + std::string(text) + " (arguments not shown)\n";
    }
  }
  if (CountUtf8Chars(text) > kExcerptCharacters) {
    excerpt += text.substr(0, Utf8Offset(text, kExcerptCharacters));
    excerpt += "...";
  } else {
    excerpt += text;
  }
  return excerpt + '\n';
}

}  // namespace brisquel
