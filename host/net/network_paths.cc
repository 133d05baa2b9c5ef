#include "host/net/network_paths.h"

#include <array>
#include <vector>

#include "host/network_drives.h"

namespace brisquel {

namespace {

constexpr std::array<std::string_view, 5> kSchemes = {"smb", "sftp", "dav",
                                                      "davs", "ftp"};

NetworkLocation Refused(std::string error) {
  return NetworkLocation{"", std::move(error)};
}

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A server part: a host name or address, with an optional user before it
// and port after it; nothing that would end or escape the URI's authority.
bool IsServerPart(std::string_view server) {
  if (server.empty() || server.front() == '@' || server.back() == '@') {
    return false;
  }
  for (char c : server) {
    if (!IsAsciiAlnum(c) &&
        std::string_view("-._~:@;[]").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Percent-escapes everything of a path element but the unreserved
// characters and those a path element may hold as they are.
std::string EscapeElement(std::string_view element) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : element) {
    if (IsAsciiAlnum(static_cast<char>(c)) ||
        std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) !=
            std::string_view::npos) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0x0F];
    }
  }
  return escaped;
}

std::vector<std::string_view> SplitElements(std::string_view path) {
  std::vector<std::string_view> elements;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) elements.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return elements;
}

NetworkLocation FromUnc(std::string_view path) {
  std::vector<std::string_view> elements = SplitElements(path.substr(2));
  if (elements.size() < 2) {
    return Refused("a network path names a server and a share");
  }
  if (!IsServerPart(elements[0])) {
    return Refused("not a server name: " + std::string(elements[0]));
  }
  std::string uri = "smb://" + std::string(elements[0]);
  for (size_t i = 1; i < elements.size(); ++i) {
    if (elements[i] == "." || elements[i] == "..") {
      return Refused("\".\" and \"..\" have no place in a network path");
    }
    uri += "/" + EscapeElement(elements[i]);
  }
  return NetworkLocation{uri, ""};
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

NetworkLocation FromUrl(std::string_view path, size_t scheme_end) {
  const std::string scheme = Lower(path.substr(0, scheme_end));
  bool known = false;
  for (std::string_view name : kSchemes) known = known || scheme == name;
  if (!known) {
    return Refused("the scheme " + scheme +
                   ":// is none of smb, sftp, dav, davs and ftp");
  }
  const std::string_view rest = path.substr(scheme_end + 3);
  const size_t slash = rest.find('/');
  const std::string_view server = rest.substr(0, slash);
  if (!IsServerPart(server)) return Refused("the URL names no server");
  const std::string_view below =
      slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (scheme == "smb" && SplitElements(below).empty()) {
    return Refused("an smb:// URL names a server and a share");
  }
  for (std::string_view element : SplitElements(below)) {
    if (element == "." || element == "..") {
      return Refused("\".\" and \"..\" have no place in a network path");
    }
  }
  if (below.find_first_of("?#\\ ") != std::string_view::npos) {
    return Refused("the URL holds characters that must be escaped");
  }
  return NetworkLocation{scheme + "://" + std::string(rest), ""};
}

}  // namespace

NetworkLocation NetworkLocationOf(std::string_view network_path) {
  if (HasControlCharacter(network_path)) {
    return Refused("the network path holds control characters");
  }
  if (NetworkPathHasPassword(network_path)) {
    return Refused(
        "the network path holds a password; give it as the password");
  }
  const bool unc = network_path.size() >= 2 &&
                   (network_path[0] == '\\' || network_path[0] == '/') &&
                   (network_path[1] == '\\' || network_path[1] == '/');
  if (unc) return FromUnc(network_path);
  const size_t scheme_end = network_path.find("://");
  if (scheme_end != std::string_view::npos && scheme_end > 0) {
    return FromUrl(network_path, scheme_end);
  }
  return Refused("not a network path (\\\\server\\share or a URL)");
}

}  // namespace brisquel
