/*
 * Runs SETDIRECTORY, MKDIR, RD and CHDIR on a test machine where the host directories c and d show
 * up as drives C: and D:. The fixture lays out C:\Docs\Old and D:\Sub afresh for each test, Cd
 * changes directory through the command itself, and Current reads the result back from the file
 * layer. Results are checked both as result codes and as what the directories then look like.
 */
#include "commands/system/directory_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/file_test_machine.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Num;
using testing::Str;
using testing::Word;

class DirectoryCommandTest : public ::testing::Test {
 protected:
  DirectoryCommandTest() {
    t_.MakeDirectory("c/Docs/Old");
    t_.MakeDirectory("d/Sub");
  }
  ResultCode Cd(const char* path) {
    return t_.Run("SETDIRECTORY", {Str(path)});
  }
  std::string Current() { return t_.files.CurrentDirectory(); }

  testing::FileTestMachine t_;
};

TEST_F(DirectoryCommandTest, ChangeDirectoryFollowsDosRules) {
  struct Case {
    const char* path;
    ResultCode code;
    const char* current;  // afterwards
  };
  // The rows share one machine and run in order, so each starts where the row before ended: "OLD"
  // is found because "docs" came first, and "D:.." climbs from the D:\Sub set two rows earlier.
  const Case cases[] = {
      {"docs", kSuccess, "C:\\Docs"},
      {"OLD", kSuccess, "C:\\Docs\\Old"},
      {"..", kSuccess, "C:\\Docs"},
      {"\\NOWHERE", kDosError, "C:\\Docs"},
      // With a drive letter only the drive change counts.
      {"C:\\NOWHERE", kSuccess, "C:\\Docs"},
      // D:'s own directory changes; it also becomes current.
      {"d:\\sub", kSuccess, "D:\\Sub"},
      {"C:", kSuccess, "C:\\Docs"},
      {"D:..", kSuccess, "D:\\"},
      {"C:\\", kSuccess, "C:\\"},
      {"Q:\\", kDosError, "C:\\"},
      {"\\docs\\old\\", kSuccess, "C:\\Docs\\Old"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cd(c.path), c.code) << c.path;
    EXPECT_EQ(Current(), c.current) << c.path;
  }
}

TEST_F(DirectoryCommandTest, EachDriveKeepsItsOwnCurrentDirectory) {
  ASSERT_EQ(Cd("D:\\SUB"), kSuccess);
  ASSERT_EQ(Cd("C:\\DOCS"), kSuccess);
  // C: is the current drive by now, yet a bare "D:" still resolves to the directory D: was left
  // in.
  EXPECT_EQ(t_.files.FullPath("D:"), "D:\\Sub");
  t_.Write("d/Sub/x.txt", "in sub");
  LoadedFile file;
  ASSERT_EQ(t_.files.ReadWholeFile("D:X.TXT", 100, &file), dos_error::kNone);
  EXPECT_EQ(file.bytes, "in sub");
  // A directory made current without a drive letter goes there.
  ASSERT_EQ(t_.files.ChangeDirectory(t_.Path("d")), dos_error::kNone);
  EXPECT_EQ(Current(), "D:\\");
}

TEST_F(DirectoryCommandTest, MakeAndRemoveDirectoriesReportDosErrors) {
  struct Case {
    std::string_view command;
    const char* path;
    ResultCode code;
  };
  // Makes Old non-empty and gives RD a path that names a file instead of a directory.
  t_.Write("c/Docs/Old/file.txt");
  const Case cases[] = {
      {"MKDIR", "C:\\New", kSuccess},
      {"MKDIR", "C:\\new", kDosError},   // exists in any case
      {"MKDIR", "C:\\a\\b", kDosError},  // no parent
      {"MKDIR", "Q:\\x", kDosError},
      {"RD", "c:\\NEW", kSuccess},
      {"RD", "C:\\New", kDosError},        // gone
      {"RD", "C:\\Docs\\Old", kDosError},  // not empty
      {"RD", "C:\\Docs\\Old\\file.txt", kDosError},
      {"RD", "D:\\", kDosError},  // a root
  };
  // Order matters here too: the first row makes the directory that the second collides with and RD
  // later removes.
  for (const Case& c : cases) {
    EXPECT_EQ(t_.Run(c.command, {Word(c.path)}), c.code) << c.path;
  }
  EXPECT_FALSE(t_.Exists("c/New"));
  EXPECT_FALSE(t_.Exists("c/new"));
  EXPECT_TRUE(t_.Exists("c/Docs/Old/file.txt"));
}

TEST_F(DirectoryCommandTest, ACurrentDirectoryIsNotRemoved) {
  ASSERT_EQ(Cd("D:\\Sub"), kSuccess);
  ASSERT_EQ(Cd("C:\\"), kSuccess);
  // D: still remembers D:\Sub though C: is the current drive, and that is enough for RD to refuse.
  EXPECT_EQ(t_.Run("RD", {Str("D:\\Sub")}), kDosError);
  EXPECT_TRUE(t_.Exists("d/Sub"));
  ASSERT_EQ(Cd("D:\\"), kSuccess);
  EXPECT_EQ(t_.Run("RD", {Str("D:\\Sub")}), kSuccess);
}

TEST_F(DirectoryCommandTest, ArgumentsAreCheckedBeforeAnythingHappens) {
  for (std::string_view handler : {"MKDIR", "CHDIR", "RD"}) {
    EXPECT_EQ(t_.Run(handler, {}), kInvalidParameter);
    EXPECT_EQ(t_.Run(handler, {Num(3)}), kInvalidParameter);
    EXPECT_EQ(t_.Run(handler, {Str("")}), kEmptyString);
  }
  EXPECT_EQ(Current(), "C:\\");
}

}  // namespace
}  // namespace brisquel
