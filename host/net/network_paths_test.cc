#include "host/net/network_paths.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

TEST(NetworkPathsTest, UncPathsAreSmbShares) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"\\\\server\\share", "smb://server/share"},
      {"//server/share", "smb://server/share"},
      {"\\\\server/share\\", "smb://server/share"},
      {"\\\\server\\share\\dir\\sub", "smb://server/share/dir/sub"},
      {"\\\\bob@server\\share", "smb://bob@server/share"},
      {"\\\\WORK;bob@server\\share", "smb://WORK;bob@server/share"},
      {"\\\\127.0.0.1:4455\\data", "smb://127.0.0.1:4455/data"},
      // Names are escaped for the URI.
      {"\\\\server\\My Docs\\caf\xC3\xA9 #1",
       "smb://server/My%20Docs/caf%C3%A9%20%231"},
      {"\\\\server\\a%b?c", "smb://server/a%25b%3Fc"},
  };
  for (const auto& c : cases) {
    NetworkLocation location = NetworkLocationOf(c.path);
    EXPECT_EQ(location.uri, c.uri) << c.path << ": " << location.error;
  }
}

TEST(NetworkPathsTest, UrlFormsAreTakenAsTheyAre) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"smb://server/share/dir", "smb://server/share/dir"},
      {"SMB://Server/Share", "smb://Server/Share"},
      {"sftp://me@host:2222/home/me", "sftp://me@host:2222/home/me"},
      {"sftp://host", "sftp://host"},
      {"dav://host/remote.php/webdav", "dav://host/remote.php/webdav"},
      {"davs://host/", "davs://host/"},
      {"ftp://host/pub", "ftp://host/pub"},
  };
  for (const auto& c : cases) {
    NetworkLocation location = NetworkLocationOf(c.path);
    EXPECT_EQ(location.uri, c.uri) << c.path << ": " << location.error;
  }
}

TEST(NetworkPathsTest, OtherTextsAreRefusedWithAReason) {
  const char* refused[] = {
      "",
      "C:\\DATA",
      "/home/me",
      "\\\\server",
      "\\\\server\\",
      "\\\\\\share",
      "\\\\ser ver\\share",
      "\\\\server/share\\..\\other",
      "\\\\server\\share\\.",
      "smb://server",
      "smb://server/",
      "smb:///share",
      "http://server/share",
      "file:///etc",
      "sftp://me:secret@host/",
      "smb://me:secret@server/share",
      "\\\\server\\share\nx",
      "sftp://host/a b",
      "sftp://host/../etc",
  };
  for (const char* path : refused) {
    NetworkLocation location = NetworkLocationOf(path);
    EXPECT_EQ(location.uri, "") << path;
    EXPECT_NE(location.error, "") << path;
  }
}

}  // namespace
}  // namespace brisquel
