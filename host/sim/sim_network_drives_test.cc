#include "host/sim/sim_network_drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/network_drive_map.h"
#include "host/sim/sim_fixture.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ScratchDirectory;
using testing::WriteFile;

TEST(SimNetworkFixtureTest, SharesAreReadAndFoundFromTheFixtureFile) {
  ScratchDirectory scratch;
  WriteFile(scratch / "desktop.json",
            R"({"network": {"shares": [
                 {"path": "\\\\SERVER\\DOCS", "directory": "docs/",
                  "password": "pw"},
                 {"path": "sftp://host/x", "directory": "/srv/x"}]}})");
  SimFixture fixture;
  std::string error;
  ASSERT_TRUE(LoadSimFixtureFile(scratch / "desktop.json", &fixture, &error))
      << error;
  EXPECT_TRUE(fixture.has_network);
  ASSERT_EQ(fixture.shares.size(), 2u);
  EXPECT_EQ(fixture.shares[0].path, "\\\\SERVER\\DOCS");
  EXPECT_EQ(fixture.shares[0].directory, scratch / "docs");
  EXPECT_EQ(fixture.shares[0].written_directory, "docs/");
  EXPECT_EQ(fixture.shares[0].password, "pw");
  EXPECT_EQ(fixture.shares[1].directory, "/srv/x");
  EXPECT_EQ(fixture.shares[1].password, std::nullopt);

  ASSERT_TRUE(ParseSimFixture("{}", &fixture, &error));
  EXPECT_FALSE(fixture.has_network);
}

TEST(SimNetworkFixtureTest, AWrongShareNamesItsPlace) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"network": []})", "network: expected an object"},
      {R"({"network": {"drives": []}})", "network.drives: unknown key"},
      {R"({"network": {"shares": {}}})", "network.shares: expected an array"},
      {R"({"network": {"shares": [{"directory": "d"}]}})",
       "network.shares[0].path: expected the share's network path"},
      {R"({"network": {"shares": [{"path": "\\\\s\\x", "directory": ""}]}})",
       "network.shares[0].directory: expected the directory that serves the "
       "share"},
      {R"({"network": {"shares": [{"path": "\\\\s\\x", "directory": "d",
                                   "password": 7}]}})",
       "network.shares[0].password: expected a string"},
  };
  for (const auto& c : cases) {
    SimFixture fixture;
    std::string error;
    EXPECT_FALSE(ParseSimFixture(c.json, &fixture, &error)) << c.json;
    EXPECT_EQ(error, c.error);
  }
}

class SimNetworkDrivesTest : public ::testing::Test {
 protected:
  SimNetworkDrivesTest() {
    std::filesystem::create_directories(scratch_.path() / "docs" / "Sub");
    WriteFile(scratch_ / "docs/readme.txt", "hello");
    WriteFile(scratch_ / "docs/Sub/file.txt", "x");
  }
  std::string docs() const { return scratch_ / "docs"; }

  ScratchDirectory scratch_;
  PosixFileSystem files_{DefaultDriveMap(), "/"};
  PosixNetworkDriveMap map_{files_, ""};
  Trace trace_;
  SimNetworkDrives network_{trace_,
                            map_,
                            {{"\\\\SERVER\\DOCS", docs(), "secret", "docs"},
                             {"//OPEN/PUBLIC", docs(), std::nullopt, "docs"}}};
};

TEST_F(SimNetworkDrivesTest, ConnectingMapsTheLetterToTheSharesDirectory) {
  EXPECT_EQ(network_.AddConnection("\\\\server\\docs", "secret", "f:"),
            NetResult::kOk);
  EXPECT_EQ(files_.ResolvePath("F:\\README.TXT"), docs() + "/readme.txt");
  std::string path;
  EXPECT_EQ(network_.GetConnection("F:", &path), NetResult::kOk);
  EXPECT_EQ(path, "\\\\server\\docs");
  EXPECT_EQ(network_.CancelConnection("F:", true), NetResult::kOk);
  EXPECT_EQ(files_.ResolvePath("F:\\README.TXT"), "");
  EXPECT_EQ(network_.GetConnection("F:", &path), NetResult::kNotConnected);
  EXPECT_EQ(network_.CancelConnection("F:", true), NetResult::kFailed);

  EXPECT_EQ(trace_.records(),
            (std::vector<std::string>{
                "0: network connect \"f:\" \"\\\\\\\\server\\\\docs\" password "
                "given -> \"docs\"",
                "0: network get \"F:\" -> \"\\\\\\\\server\\\\docs\"",
                "0: network disconnect \"F:\" force -> done",
                "0: network get \"F:\" -> not connected",
                "0: network disconnect \"F:\" force failed: not connected",
            }));
}

TEST_F(SimNetworkDrivesTest, WhatCannotBeConnectedLeavesNothingMapped) {
  const struct {
    const char* path;
    const char* password;
    const char* local_name;
    const char* reason;
  } cases[] = {
      {"\\\\SERVER\\DOCS", "wrong", "F:", "wrong password"},
      {"\\\\SERVER\\DOCS", "", "F:", "wrong password"},
      {"\\\\SERVER\\OTHER", "secret",
       "F:", "no such share on the built-in network"},
      {"\\\\SERVER\\DOCSX", "secret",
       "F:", "no such share on the built-in network"},
      {"\\\\SERVER\\DOCS\\NOWHERE", "secret",
       "F:", "no such directory on the share"},
      {"\\\\SERVER\\DOCS\\readme.txt", "secret",
       "F:", "no such directory on the share"},
      {"\\\\SERVER\\DOCS\\..\\..", "secret",
       "F:", "no such directory on the share"},
      {"\\\\SERVER\\DOCS", "secret", "C:", "a local drive"},
      {"\\\\SERVER\\DOCS", "secret", "F", "not a drive letter"},
      {"\\\\SERVER\\DOCS", "secret",
       "lpt1:", "printer ports have no network connection here"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(network_.AddConnection(c.path, c.password, c.local_name),
              NetResult::kFailed)
        << c.path;
    EXPECT_NE(trace_.records().back().find(std::string("failed: ") + c.reason),
              std::string::npos)
        << trace_.records().back();
    EXPECT_FALSE(files_.SelectDrive('F')) << c.path;
    EXPECT_TRUE(map_.Connections().empty());
  }
}

TEST_F(SimNetworkDrivesTest, PathsBelowAShareAndSharesWithoutAPassword) {
  // Any password, or none, opens a share without one; either slash works.
  EXPECT_EQ(network_.AddConnection("\\\\open\\public\\sub", "", "G:"),
            NetResult::kOk);
  EXPECT_EQ(files_.ResolvePath("G:\\FILE.TXT"), docs() + "/Sub/file.txt");
  EXPECT_EQ(network_.AddConnection("//OPEN/PUBLIC/", "anything", "H:"),
            NetResult::kOk);
  // A letter is connected once.
  EXPECT_EQ(network_.AddConnection("//OPEN/PUBLIC", "", "G:"),
            NetResult::kFailed);
  std::string path;
  EXPECT_EQ(network_.GetConnection("G:", &path), NetResult::kOk);
  EXPECT_EQ(path, "\\\\open\\public\\sub");
  // Names that are no drive letter are failures, not "not connected".
  EXPECT_EQ(network_.GetConnection("LPT2", &path), NetResult::kFailed);
  EXPECT_EQ(network_.GetConnection("G:\\", &path), NetResult::kFailed);
  EXPECT_EQ(network_.GetConnection("Q:", &path), NetResult::kNotConnected);
}

TEST_F(SimNetworkDrivesTest, APasswordInThePathIsRefusedAndNotTraced) {
  SimNetworkDrives network(
      trace_, map_, {{"smb://bob:hunter2@srv/x", docs(), std::nullopt, "x"}});
  EXPECT_EQ(network.AddConnection("smb://bob:hunter2@srv/x", "", "F:"),
            NetResult::kFailed);
  EXPECT_EQ(trace_.records().back(),
            "0: network connect \"F:\" \"smb://bob:***@srv/x\" no password "
            "failed: the network path holds a password; give it as the "
            "password");
}

}  // namespace
}  // namespace brisquel
