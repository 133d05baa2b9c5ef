#include "host/network_drives.h"

#include "host/trace_records.h"

namespace brisquel {

namespace {

bool EqualsUpper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// Where the user part of "scheme://user:secret@host" ends (the "@"), or npos.
size_t UserInfoEnd(std::string_view path, size_t* start) {
  const size_t scheme_end = path.find("://");
  if (scheme_end == std::string_view::npos) return std::string_view::npos;
  *start = scheme_end + 3;
  const size_t authority_end = path.find('/', *start);
  const std::string_view authority =
      path.substr(*start, authority_end - *start);
  const size_t at = authority.rfind('@');
  return at == std::string_view::npos ? at : *start + at;
}

// The path with a password in its user part written as "***".
std::string MaskedPath(std::string_view path) {
  size_t start = 0;
  const size_t at = UserInfoEnd(path, &start);
  if (at == std::string_view::npos) return std::string(path);
  const size_t colon = path.substr(start, at - start).find(':');
  if (colon == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, start + colon + 1)) + "***" +
         std::string(path.substr(at));
}

}  // namespace

bool IsPrinterPort(std::string_view local_name) {
  if (!local_name.empty() && local_name.back() == ':') {
    local_name.remove_suffix(1);
  }
  if (EqualsUpper(local_name, "PRN")) return true;
  return local_name.size() == 4 &&
         EqualsUpper(local_name.substr(0, 3), "LPT") && local_name[3] >= '1' &&
         local_name[3] <= '9';
}

bool NetworkPathHasPassword(std::string_view network_path) {
  size_t start = 0;
  const size_t at = UserInfoEnd(network_path, &start);
  return at != std::string_view::npos &&
         network_path.substr(start, at - start).find(':') !=
             std::string_view::npos;
}

std::string NetworkConnectRecord(std::string_view local_name,
                                 std::string_view network_path,
                                 bool password_given,
                                 std::string_view outcome) {
  return "connect " + QuoteForTrace(local_name) + " " +
         QuoteForTrace(MaskedPath(network_path)) +
         (password_given ? " password given " : " no password ") +
         std::string(outcome);
}

std::string NetworkDisconnectRecord(std::string_view local_name, bool force,
                                    std::string_view outcome) {
  return "disconnect " + QuoteForTrace(local_name) + (force ? " force " : " ") +
         std::string(outcome);
}

std::string NetworkGetRecord(std::string_view local_name,
                             std::string_view outcome) {
  return "get " + QuoteForTrace(local_name) + " " + std::string(outcome);
}

}  // namespace brisquel
