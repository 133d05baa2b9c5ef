/*
 * Runs PosixFileSystem::FindFiles() against real files in a new temporary directory for each test.
 * The fixture makes that directory the current one, so relative patterns search it, and removes it
 * with its contents afterwards. Tests create entries, then compare the names found, order
 * included, with a fixed list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/posix/posix_file_system.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

using List = std::vector<std::string>;

// A scratch directory that is the file layer's current directory.
class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "brisquel-find-XXXXXX").string();
    // mkdtemp() writes the name it chose over the X's, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    files_ = PosixFileSystem(DefaultDriveMap(), root_.string());
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const fs::path& path) { std::ofstream(root_ / path) << "x"; }
  std::vector<std::string> Names(std::string_view pattern, int mask = 0) {
    std::vector<std::string> names;
    for (const FoundFile& file : files_.FindFiles(pattern, mask)) {
      names.push_back(file.name);
    }
    return names;
  }

  fs::path root_;
  PosixFileSystem files_;
};

TEST_F(FindFilesTest, FindsPlainFilesSortedWithoutRegardToCase) {
  for (const char* name : {"beta.txt", "Alpha.TXT", "gamma.doc", "README",
                           ".hidden.txt", "locked.txt"}) {
    Touch(name);
  }
  fs::create_directory(root_ / "dir.txt");
  // A read-only file is still listed with a mask of 0, unlike a hidden one or a directory.
  chmod((root_ / "locked.txt").c_str(), 0444);

  EXPECT_EQ(Names("*.TXT"), (List{"Alpha.TXT", "beta.txt", "locked.txt"}));
  // "*.*" also finds "README", which has no dot.
  EXPECT_EQ(Names("*.*"), (List{"Alpha.TXT", "README", "beta.txt", "gamma.doc",
                                "locked.txt"}));
  EXPECT_EQ(Names("readme"), (List{"README"}));
  EXPECT_EQ(Names("*.xls"), List{});
  // Hidden files and directories need their bit in the mask.
  EXPECT_EQ(
      Names("*.txt", dos_attr::kHidden | dos_attr::kDirectory),
      (List{".hidden.txt", "Alpha.TXT", "beta.txt", "dir.txt", "locked.txt"}));
}

TEST_F(FindFilesTest, SearchesTheDirectoryThePatternNames) {
  fs::create_directories(root_ / "Data" / "Sub");
  Touch("top.txt");
  Touch("Data/one.txt");
  Touch("Data/Sub/two.txt");

  // The directory part is matched without regard to case too: "data" finds "Data".
  EXPECT_EQ(Names("data\\*.txt"), (List{"one.txt"}));
  EXPECT_EQ(Names("DATA/SUB/*.*"), (List{"two.txt"}));
  EXPECT_EQ(Names((root_ / "Data" / "*.TXT").string()), (List{"one.txt"}));
  EXPECT_EQ(Names("C:*.txt"), (List{"top.txt"}));  // the current directory
  EXPECT_EQ(Names("missing\\*.*"), List{});
  // Nothing follows the separator, so the name pattern is empty and finds nothing, though the
  // directory exists and holds a file.
  EXPECT_EQ(Names("Data\\"), List{});
}

}  // namespace
}  // namespace brisquel
