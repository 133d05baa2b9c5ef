#include "host/terminal/error_dialog.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "host/dialogs.h"
#include "base/text.h"

namespace brisquel {

namespace {

constexpr std::string_view kOnLine = " on line ";

struct Form {
  std::string_view caption;  // whole, or its beginning when `caption_prefix`
  bool caption_prefix;
  uint16_t buttons;
  std::string_view before_line;  // the text up to the number, at its end
  std::string_view after_line;   // the text after the number, at its end
  bool asks_to_continue;
};

constexpr Form kForms[] = {
    {"Brisquel", false, mb::kYesNo, kOnLine, ".\n\nContinue with next line?",
     true},
    {"Brisquel - Error", false, mb::kYesNo, kOnLine,
     ".  Continue with next line?", true},
    {"Brisquel - Fatal Error #", true, mb::kOk,
     "An unknown and/or unrecoverable error has occurred on line ",
     ".  Terminating current batch job.  Please report the problem to "
     "Kestrovia.",
     false},
};

// The number between `before` and `after` at the end of `text`; 0 when the
// text does not end that way.
int LineNumber(std::string_view text, std::string_view before,
               std::string_view after) {
  if (!text.ends_with(after)) return 0;
  text.remove_suffix(after.size());
  size_t digits = text.find_last_not_of("0123456789");
  if (digits == std::string_view::npos || digits + 1 == text.size()) return 0;
  if (!text.substr(0, digits + 1).ends_with(before)) return 0;
  int line = 0;
  std::string_view number = text.substr(digits + 1);
  auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), line);
  return error == std::errc() && end == number.data() + number.size() ? line
                                                                      : 0;
}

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

std::optional<ErrorDialog> RecognizeErrorDialog(std::string_view text,
                                                std::string_view caption,
                                                uint16_t style) {
  for (const Form& form : kForms) {
    bool caption_fits = form.caption_prefix ? caption.starts_with(form.caption)
                                            : caption == form.caption;
    if (!caption_fits || (style & mb::kButtonMask) != form.buttons) continue;
    int line = LineNumber(text, form.before_line, form.after_line);
    if (line > 0) return ErrorDialog{line, form.asks_to_continue};
  }
  return std::nullopt;
}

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
