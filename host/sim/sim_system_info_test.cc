/*
 * Checks that the system facts are the two constructor arguments and a set of fixed values, and
 * that temporary files are really made on disk. The temp-file tests point TMPDIR at a scratch
 * directory before they construct SimSystemInfo. Each then judges the returned path by what the
 * file system holds there.
 */
#include "host/sim/sim_system_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

TEST(SimSystemInfoTest, DefaultsAreA486InEnhancedMode) {
  SimSystemInfo info("/home/u/.config/brisquel", "/usr/share/brisquel");
  EXPECT_EQ(info.WindowsDirectory(), "/home/u/.config/brisquel");
  EXPECT_EQ(info.SystemDirectory(), "/usr/share/brisquel");
  // 0x08 | 0x20 is 0x28, so no other processor bit and no kStandard may be set.
  EXPECT_EQ(info.WinFlags(), win_flags::k486 | win_flags::kEnhanced);
  EXPECT_EQ(info.WindowsVersion(), 310);
  EXPECT_EQ(info.DosVersion(), 622);
}

// A fresh directory that TMPDIR names while it lives.
class TempDirectory {
 public:
  const std::filesystem::path& path() const { return scratch_.path(); }

 private:
  testing::ScratchDirectory scratch_;
  // Declared after scratch_ because its initialiser reads that path; it is also destroyed first,
  // before the directory object.
  testing::ScopedEnvironment tmpdir_{"TMPDIR", scratch_.path().c_str()};
};

TEST(SimSystemInfoTest, TempFilesAreNewRealFilesInTheTempDirectory) {
  TempDirectory temp;
  SimSystemInfo info("", "");
  std::string first = info.CreateTempFile("BSQ");
  std::string second = info.CreateTempFile("BSQ");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  for (const std::string& file : {first, second}) {
    std::filesystem::path path(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << file;
    EXPECT_EQ(path.parent_path(), temp.path());
    // With position 0, rfind can match only at the start.
    EXPECT_EQ(path.filename().string().rfind("BSQ", 0), 0u) << file;
    EXPECT_EQ(path.extension(), ".tmp");
  }

  // A prefix from a script cannot lead out of the temporary directory.
  std::filesystem::path escaped(info.CreateTempFile("../../etc/x"));
  EXPECT_EQ(escaped.parent_path(), temp.path());
  // The dots and slashes are dropped, so "../../etc/x" leaves "etcx".
  EXPECT_EQ(escaped.filename().string().rfind("etcx", 0), 0u) << escaped;
}

TEST(SimSystemInfoTest, TempFileFailsEmptyWhenTheDirectoryIsMissing) {
  TempDirectory temp;
  setenv("TMPDIR", (temp.path() / "missing").c_str(), 1);
  SimSystemInfo info("", "");
  EXPECT_EQ(info.CreateTempFile("BSQ"), "");
}

}  // namespace
}  // namespace brisquel
