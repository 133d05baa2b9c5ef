/*
 * Checks that the configuration path follows an absolute XDG_CONFIG_HOME, falls back to HOME
 * otherwise, and is there with mode 0700 once asked for.
 */
#include "host/posix/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchDirectory;

TEST(ConfigDirectoryTest, FollowsXdgConfigHomeAndFallsBackToHome) {
  ScratchDirectory scratch;
  const std::string home_directory = scratch / "home";
  const std::string xdg_directory = scratch / "xdg";
  ScopedEnvironment home("HOME", home_directory.c_str());
  struct Case {
    const char* xdg;
    std::string expected;
  };
  // The last three rows share one expected path, so the first of them sees the directory made and
  // the other two meet an existing one.
  const Case cases[] = {
      {xdg_directory.c_str(), scratch / "xdg/brisquel"},
      {nullptr, scratch / "home/.config/brisquel"},
      {"", scratch / "home/.config/brisquel"},
      {"relative/dir", scratch / "home/.config/brisquel"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(ConfigDirectory(), c.expected);
    struct stat info;
    // ASSERT, because `info` holds nothing to test when stat fails.
    ASSERT_EQ(stat(c.expected.c_str(), &info), 0) << c.expected;
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

}  // namespace
}  // namespace brisquel
