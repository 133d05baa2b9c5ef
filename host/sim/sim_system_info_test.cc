#include "host/sim/sim_system_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace brisquel {
namespace {

TEST(SimSystemInfoTest, DefaultsAreA486InEnhancedMode) {
  SimSystemInfo info("/home/u/.config/brisquel", "/usr/share/brisquel");
  EXPECT_EQ(info.WindowsDirectory(), "/home/u/.config/brisquel");
  EXPECT_EQ(info.SystemDirectory(), "/usr/share/brisquel");
  EXPECT_EQ(info.WinFlags(), win_flags::k486 | win_flags::kEnhanced);
  EXPECT_EQ(info.WindowsVersion(), 310);
  EXPECT_EQ(info.DosVersion(), 622);
}

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brisquel-tmp-XXXXXX")
            .string();
    path_ = mkdtemp(pattern.data());
    const char* old = getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~TempDirectory() {
    if (old_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", old_.c_str(), 1);
    }
    std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string old_;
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
    EXPECT_EQ(path.filename().string().rfind("BSQ", 0), 0u) << file;
    EXPECT_EQ(path.extension(), ".tmp");
  }

  // A prefix from a script cannot lead out of the temporary directory.
  std::filesystem::path escaped(info.CreateTempFile("../../etc/x"));
  EXPECT_EQ(escaped.parent_path(), temp.path());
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
