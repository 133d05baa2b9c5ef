/*
 * Tests the text format alone, then the map together with a PosixFileSystem and a scratch
 * directory, and last the choice of runtime directory. A second run or process is imitated by
 * another PosixFileSystem and another map on the same file, so that news of a connection can pass
 * only through the file. Resolved paths show whether a letter is really mapped and not merely
 * recorded.
 */
#include "host/posix/network_drive_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/paths.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ReadFile;
using testing::ScopedEnvironment;
using testing::ScratchDirectory;
using testing::WriteFile;

NetworkConnection Share(char letter, const std::string& directory) {
  return NetworkConnection{letter,           "\\\\srv\\docs",
                           "smb://srv/docs", "smb://srv/docs/",
                           directory,        true};
}

// The list is in letter order because the parser returns it sorted; with Z before F the two would
// not compare equal.
TEST(NetworkConnectionsTest, FormatAndParseGiveTheSameConnections) {
  std::vector<NetworkConnection> connections = {
      Share('F', "/run/user/1/gvfs/smb-share:server=srv,share=docs"),
      {'Z', "sftp://me@host/x", "sftp://me@host/x", "sftp://me@host/",
       "/run/user/1/gvfs/sftp:host=host,user=me/x", false},
  };
  EXPECT_EQ(ParseNetworkConnections(FormatNetworkConnections(connections)),
            connections);
}

// In [K] the unknown key colour ends the section, so the directory below it no longer counts. The
// first [L] is kept when the second header is reached, and the second one is dropped as a
// duplicate.
TEST(NetworkConnectionsTest, SectionsThatAreNotWholeArePassedOver) {
  const std::string text =
      "[g]\npath=x\ndirectory=/a\n"        // no letter in lower case
      "[H]\npath=x\n"                      // no directory
      "[J]\npath=x\ndirectory=relative\n"  // not absolute
      "[K]\npath=x\ncolour=red\ndirectory=/k\n"
      "garbage\n"
      "[L]\npath=\\\\s\\l\nlocation=smb://s/l\ndirectory=/l\n"
      "[L]\npath=twice\ndirectory=/l2\n";
  std::vector<NetworkConnection> connections = ParseNetworkConnections(text);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].letter, 'L');
  EXPECT_EQ(connections[0].network_path, "\\\\s\\l");
  EXPECT_EQ(connections[0].directory, "/l");
}

class NetworkDriveMapTest : public ::testing::Test {
 protected:
  NetworkDriveMapTest() {
    std::filesystem::create_directories(scratch_.path() / "share" / "Sub");
    WriteFile(scratch_ / "share/Sub/a.txt", "x");
  }
  std::string share() const { return scratch_ / "share"; }
  std::string file() const { return scratch_ / "runtime/network-drives.ini"; }

  ScratchDirectory scratch_;
  PosixFileSystem files_{DefaultDriveMap(), "/"};
};

TEST_F(NetworkDriveMapTest, AConnectionMapsItsLetterAndOutlivesTheRun) {
  {
    // The block ends this map's life before the next run begins; files_ still has F mapped
    // afterwards, so the start-up check below needs a file system of its own.
    PosixNetworkDriveMap map(files_, file());
    ASSERT_TRUE(map.Add(Share('F', share())));
    EXPECT_EQ(files_.ResolvePath("f:\\sub\\A.TXT"), share() + "/Sub/a.txt");
    EXPECT_EQ(map.Connections(), std::vector{Share('F', share())});
  }
  // The directory is made private; the file holds the letter.
  struct stat info;
  ASSERT_EQ(stat((scratch_ / "runtime").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(ReadFile(file()).find("[F]"), std::string::npos);

  // The next run finds the letter at start-up.
  PosixFileSystem next_files(DefaultDriveMap(), "/");
  PosixNetworkDriveMap next(next_files, file());
  EXPECT_EQ(next_files.ResolvePath("F:\\Sub"), share() + "/Sub");
  ASSERT_TRUE(next.Remove('F'));
  EXPECT_EQ(next_files.ResolvePath("F:\\Sub"), "");
  EXPECT_TRUE(next.Connections().empty());
}

TEST_F(NetworkDriveMapTest, AnotherProcesssChangesAreSeenAtTheNextCall) {
  PosixNetworkDriveMap first(files_, file());
  PosixFileSystem other_files(DefaultDriveMap(), "/");
  PosixNetworkDriveMap other(other_files, file());
  ASSERT_TRUE(other.Add(Share('G', share())));
  // A letter another process connected cannot be taken.
  EXPECT_FALSE(first.Add(Share('G', share())));
  // The refused Add() still mapped G, because Edit() applies what it read.
  EXPECT_EQ(files_.ResolvePath("G:\\"), share());
  ASSERT_TRUE(other.Remove('G'));
  // G stays mapped in files_ until this call reads the file again, so it must come before the path
  // check.
  EXPECT_TRUE(first.Connections().empty());
  EXPECT_EQ(files_.ResolvePath("G:\\"), "");
}

TEST_F(NetworkDriveMapTest, ConfiguredDrivesAreNeverConnections) {
  PosixFileSystem files({{'C', "/"}, {'D', share()}}, "/");
  // A stale record for a letter the configuration now maps is passed over.
  WriteFile(scratch_ / "stale.ini",
            FormatNetworkConnections({Share('D', "/x")}));
  // D is in configured_ before the file is read, so the record sending it to /x is skipped and D
  // still leads to the share.
  PosixNetworkDriveMap map(files, scratch_ / "stale.ini");
  EXPECT_TRUE(map.IsLocalDrive('C'));
  EXPECT_TRUE(map.IsLocalDrive('D'));
  EXPECT_FALSE(map.IsLocalDrive('F'));
  EXPECT_EQ(files.ResolvePath("D:\\Sub"), share() + "/Sub");
  EXPECT_FALSE(map.Add(Share('C', share())));
  EXPECT_FALSE(map.Remove('F'));
}

TEST_F(NetworkDriveMapTest, ALetterThatGoesIsNoLongerCurrent) {
  PosixNetworkDriveMap map(files_, "");
  ASSERT_TRUE(map.Add(Share('F', share())));
  ASSERT_TRUE(files_.SelectDrive('F'));
  ASSERT_EQ(files_.ChangeDirectory("F:\\Sub"), 0);
  EXPECT_EQ(files_.CurrentDirectory(), "F:\\Sub");
  // F is the current drive at this point; after its removal the current directory is back on C.
  ASSERT_TRUE(map.Remove('F'));
  EXPECT_EQ(files_.CurrentDirectory(), "C:\\");
  EXPECT_FALSE(files_.SelectDrive('F'));
  // Kept in memory only: no file was written.
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(NetworkDriveMapTest, TextsThatWouldBreakTheFileAreNotKept) {
  PosixNetworkDriveMap map(files_, file());
  NetworkConnection connection = Share('F', share());
  // The line feed would put "[G]" on a line of its own, where the parser would take it for a
  // header. CanBeKept() refuses it before anything is written or mapped.
  connection.network_path = "\\\\srv\\docs\n[G]";
  EXPECT_FALSE(map.Add(connection));
  EXPECT_FALSE(files_.SelectDrive('F'));
}

TEST(RuntimeDirectoryTest, FollowsTheSessionsRuntimeDirectory) {
  {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(RuntimeDirectory(), "/run/user/7/brisquel");
  }
  // A relative XDG_RUNTIME_DIR is not used; the result then comes from XDG_CACHE_HOME.
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", "relative");
  ScopedEnvironment cache("XDG_CACHE_HOME", "/tmp/cache");
  EXPECT_EQ(RuntimeDirectory(), "/tmp/cache/brisquel");
}

}  // namespace
}  // namespace brisquel
