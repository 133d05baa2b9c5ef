/*
 * Checks the version arithmetic on fixed release strings, then creates real temporary files under
 * a TMPDIR set for the test.
 */
#include "host/posix/posix_system_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

TEST(KernelVersionNumberTest, MajorTimesHundredPlusMinor) {
  struct Case {
    std::string_view release;
    int number;
  };
  // The odd ones: "7" has no minor and counts as 7.0, and the minor of "3.250.1" is held at 99.
  const Case cases[] = {
      {"6.1.0-18-amd64", 601},
      {"5.15.0", 515},
      {"6.18.44-fc", 618},
      {"4.4", 404},
      {"7", 700},
      {"3.250.1", 399},
      {"", 0},
      {"abc", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KernelVersionNumber(c.release), c.number) << c.release;
  }
}

TEST(CreateTempFileTest, CreatesANewFileInTmpdirEachTime) {
  testing::ScratchDirectory scratch;
  // Held by pointer so that this setting can be ended before the second one begins.
  auto tmpdir = std::make_unique<testing::ScopedEnvironment>(
      "TMPDIR", scratch.path().c_str());
  PosixSystemInfo info("/config", "/data");
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    std::string path = info.CreateTempFile("BSQ");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::path(path).parent_path(), scratch.path());
    std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.substr(0, 3), "BSQ");
    EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
    names.insert(name);
  }
  // A set drops duplicates, so three entries mean three different names.
  EXPECT_EQ(names.size(), 3u);
  std::string odd = info.CreateTempFile("../x/");
  EXPECT_EQ(fs::path(odd).parent_path(), scratch.path());

  // TMPDIR names a directory that does not exist, so the file must go to /tmp instead.
  const std::string missing = scratch / "missing";
  tmpdir.reset();
  testing::ScopedEnvironment no_tmpdir("TMPDIR", missing.c_str());
  std::string fallback = info.CreateTempFile("BSQ");
  EXPECT_EQ(fs::path(fallback).parent_path(), "/tmp");
  // This file lies outside the scratch directory and has to be removed by hand.
  fs::remove(fallback);
}

}  // namespace
}  // namespace brisquel
