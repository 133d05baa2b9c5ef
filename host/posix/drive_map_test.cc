/*
 * Checks parsing of drive map text and loading it from a directory. Two tests pass text straight
 * to the parser; the last goes through a real file, covering its absence, a good version and a bad
 * one.
 */
#include "host/posix/drive_map.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ScratchDirectory;
using testing::WriteFile;

TEST(DriveMapTest, ReadsLettersOverTheDefaultMap) {
  DriveMap drives = DefaultDriveMap();
  std::string error;
  ASSERT_TRUE(
      ParseDriveMap("; where the drives are\n"
                    "[drives]\r\n"
                    "d = /mnt/data/\r\n"
                    "\n"
                    "# the home drive\n"
                    "  H=/home//u  \n",
                    &drives, &error))
      << error;
  EXPECT_EQ(drives,
            (DriveMap{{'C', "/"}, {'D', "/mnt/data"}, {'H', "/home/u"}}));
  // `drives` still holds the earlier result. Duplicates are tracked per call, so naming C here
  // replaces its entry without an error.
  ASSERT_TRUE(ParseDriveMap("C=/srv/c", &drives, &error));
  EXPECT_EQ(drives.at('C'), "/srv/c");
}

TEST(DriveMapTest, RefusesBadLinesSayingWhichAndChangesNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  // In the two-line cases the first line is valid, so they also show that a good line before a bad
  // one is not kept.
  const Case cases[] = {
      {"D=/a\nnonsense", "line 2: expected LETTER=/directory"},
      {"DD=/a", "line 1: a drive is one letter A to Z"},
      {"1=/a", "line 1: a drive is one letter A to Z"},
      {"=/a", "line 1: a drive is one letter A to Z"},
      {"D=data", "line 1: the directory must be an absolute path"},
      {"D=", "line 1: the directory must be an absolute path"},
      {"D=/a\nd=/b", "line 2: drive D: is given twice"},
  };
  for (const Case& c : cases) {
    DriveMap drives = DefaultDriveMap();
    std::string error;
    EXPECT_FALSE(ParseDriveMap(c.text, &drives, &error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(drives, DefaultDriveMap());
  }
}

TEST(DriveMapTest, LoadsTheFileOfTheConfigurationDirectory) {
  ScratchDirectory config;
  // Starts empty, so the default entry expected below must come from LoadDriveMap itself.
  DriveMap drives;
  std::string error;
  ASSERT_TRUE(LoadDriveMap(config.path().string(), &drives, &error));
  EXPECT_EQ(drives, DefaultDriveMap());

  WriteFile(config / "drives.ini", "E=/media/usb\n");
  ASSERT_TRUE(LoadDriveMap(config.path().string(), &drives, &error));
  EXPECT_EQ(drives, (DriveMap{{'C', "/"}, {'E', "/media/usb"}}));

  // A colon in place of the equals sign makes the line fail, and the expected message shows both
  // prefixes, the file path and then the line number.
  WriteFile(config / "drives.ini", "E:/media/usb\n");
  EXPECT_FALSE(LoadDriveMap(config.path().string(), &drives, &error));
  EXPECT_EQ(error,
            config / "drives.ini" + ": line 1: expected LETTER=/directory");
}

}  // namespace
}  // namespace brisquel
