// Scripts run by the real program against a real SMB server (smbd) through
// the GVfs daemons, all started by run-with-samba.sh.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/net_test_support.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using net_testing::AnyFileHolds;
using net_testing::Fill;
using net_testing::ProcessWatch;
using net_testing::Results;
using net_testing::ScriptRun;
using net_testing::Server;
using std::chrono::milliseconds;
using testing::ReadFile;
using testing::WriteFile;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class NetScripts : public net_testing::ShareTest {
 protected:
  // {WORK} stays in the text, since Fill replaces only the names it is given; the copy test puts
  // that value in with a second Fill.
  std::string Script(const std::string& text) const {
    return Fill(text, {{"UNC", server_.Unc()},
                       {"PORT", server_.port},
                       {"PASSWORD", server_.password}});
  }
};

TEST_F(NetScripts, ADriveLetterCarriesFilesToTheShareAndBack) {
  // The length is passed because the text holds a NUL, at which a plain C string would end: 12
  // bytes up to the line break, the NUL, 0xFF, 7 for " binary" and the literal's own closing NUL
  // make 22.
  const std::string bytes =
      std::string("first line\r\n\0\xFF binary", 22) + std::string(100000, 'x');
  ScriptRun run;
  WriteFile((run.work() / "report.bin").string(), bytes);
  fs::create_directories(run.work() / "back");
  // A COPY from F: makes F: the current drive: local files are named in
  // full from then on.
  std::optional<int> status =
      run.Run("copy.bsq", Fill(Script(R"(
GETCONNECTION "F:" $A
NETCONNECT "F:" "{UNC}" "{PASSWORD}"
GETCONNECTION "f:" $B
COPY "report.bin" "F:\"
MD "F:\Sub"
COPY "F:\REPORT.BIN" "F:\sub\copy.bin"
COPY "F:\Sub\copy.bin" "{WORK}/back/"
NETDISCONNECT "F:"
GETCONNECTION "F:" $C
$[1] = "before=" & $A
$[2] = "during=" & $B
$[3] = "after=" & $C
WRITETO "{WORK}/results.txt" 1 3
)"),
                               {{"WORK", run.work().string()}}));
  ASSERT_EQ(status, 0) << run.Stderr();
  // Status 0 is not enough: a script whose commands report errors still ends with 0, as in the
  // tests of failing connections below. The empty standard error is what shows that no command
  // failed.
  EXPECT_EQ(run.Stderr(), "");
  EXPECT_EQ(Results(run), (std::vector<std::string>{
                              "before=", "during=" + server_.Unc(), "after="}));
  // Compared without printing a mismatch: the bytes are long.
  EXPECT_TRUE(ReadFile((server_.share / "report.bin").string()) == bytes);
  EXPECT_TRUE(ReadFile((server_.share / "Sub" / "copy.bin").string()) == bytes);
  EXPECT_TRUE(ReadFile((run.work() / "back" / "copy.bin").string()) == bytes);
  const std::string trace = run.TraceText();
  EXPECT_TRUE(Has(trace, "3: network connect \"F:\"")) << trace;
  EXPECT_TRUE(
      Has(trace, " password given -> \"" + (server_.runtime / "gvfs").string()))
      << trace;
  EXPECT_TRUE(Has(trace, "9: network disconnect \"F:\" force -> unmounted"))
      << trace;
  EXPECT_EQ(server_.KeptConnections().find("[F]"), std::string::npos);
}

TEST_F(NetScripts, TheOtherPathFormsReachTheSameShare) {
  WriteFile((server_.share / "hello.txt").string(), "hello\r\n");
  ScriptRun run;
  std::optional<int> status = run.Run("forms.bsq", Script(R"(
NETCONNECT "G:" "//127.0.0.1:{PORT}/data" "{PASSWORD}"
NETCONNECT "H:" "smb://127.0.0.1:{PORT}/data/" "{PASSWORD}"
NETCONNECT "I:" "\\127.0.0.1:{PORT}\data\" "{PASSWORD}"
READFROM "G:\HELLO.TXT" 1 1
READFROM "H:\hello.txt" 2 2
READFROM "I:\hello.txt" 3 3
NETDISCONNECT "G:"
NETDISCONNECT "H:"
READFROM "I:\hello.txt" 4 4
NETDISCONNECT "I:"
WRITETO "results.txt" 1 4
)"));
  ASSERT_EQ(status, 0) << run.Stderr();
  EXPECT_EQ(run.Stderr(), "");
  EXPECT_EQ(Results(run),
            (std::vector<std::string>{"hello", "hello", "hello", "hello"}));
  // One mount serves all three letters and goes with the last.
  const std::string trace = run.TraceText();
  EXPECT_TRUE(Has(trace,
                  "8: network disconnect \"G:\" force -> the mount "
                  "stays for I:"))
      << trace;
  EXPECT_TRUE(Has(trace, "11: network disconnect \"I:\" force -> unmounted"))
      << trace;
}

// Each ScriptRun has a HOME and a configuration directory of its own. What the three runs share is
// XDG_RUNTIME_DIR, which Spawn passes on and which holds the kept letters and the mounts.
TEST_F(NetScripts, TheConnectionOutlivesTheRunUntilItIsCancelled) {
  WriteFile((server_.share / "kept.txt").string(), "still here\r\n");
  ScriptRun first, second, third;
  ASSERT_EQ(first.Run("connect.bsq",
                      Script("NETCONNECT \"K:\" \"{UNC}\" \"{PASSWORD}\"\n")),
            0)
      << first.Stderr();
  EXPECT_EQ(server_.Mounts(1).size(), 1u);
  EXPECT_TRUE(Has(server_.KeptConnections(), "[K]"));

  // This text does not go through Script: it has neither the share's address nor the password, so
  // K: can lead to the share only by what the first run left.
  ASSERT_EQ(second.Run("use.bsq", R"(
GETCONNECTION "K:" $A
$[1] = $A
READFROM "K:\KEPT.TXT" 2 2
WRITETO "results.txt" 1 2
)"),
            0)
      << second.Stderr();
  EXPECT_EQ(Results(second),
            (std::vector<std::string>{server_.Unc(), "still here"}));

  ASSERT_EQ(third.Run("cancel.bsq", R"(
NETDISCONNECT "K:"
GETCONNECTION "K:" $A
$[1] = "[" & $A & "]"
WRITETO "results.txt" 1 1
)"),
            0)
      << third.Stderr();
  // The brackets tell an empty answer, "[]", from a results file that was never written, which
  // Results would return as no lines.
  EXPECT_EQ(Results(third), std::vector<std::string>{"[]"});
  EXPECT_FALSE(Has(server_.KeptConnections(), "[K]"));
}

TEST_F(NetScripts, ALetterWhoseMountWentAwayIsNotConnectedAnyMore) {
  ScriptRun first, second;
  ASSERT_EQ(first.Run("connect.bsq",
                      Script("NETCONNECT \"M:\" \"{UNC}\" \"{PASSWORD}\"\n")),
            0)
      << first.Stderr();
  // Another program unmounts the share; the kept letter is left behind.
  server_.UnmountAll();
  ASSERT_EQ(server_.Mounts(), std::vector<std::string>{});
  ASSERT_TRUE(Has(server_.KeptConnections(), "[M]"));
  ASSERT_EQ(second.Run("check.bsq", Script(R"(
GETCONNECTION "M:" $A
$[1] = "[" & $A & "]"
WRITETO "results.txt" 1 1
NETCONNECT "M:" "{UNC}" "{PASSWORD}"
NETDISCONNECT "M:"
)")),
            0)
      << second.Stderr();
  EXPECT_EQ(second.Stderr(), "");
  EXPECT_EQ(Results(second), std::vector<std::string>{"[]"});
  EXPECT_TRUE(Has(second.TraceText(),
                  "2: network get \"M:\" -> not connected (the mount is gone)"))
      << second.TraceText();
}

TEST_F(NetScripts, DisconnectingForcesTheMountOffWhileAFileIsOpen) {
  WriteFile((server_.share / "open.txt").string(), "busy");
  ScriptRun first, second;
  ASSERT_EQ(first.Run("connect.bsq",
                      Script("NETCONNECT \"F:\" \"{UNC}\" \"{PASSWORD}\"\n")),
            0)
      << first.Stderr();
  std::vector<std::string> mounts = server_.Mounts(1);
  ASSERT_EQ(mounts.size(), 1u);
  const fs::path open_file = server_.runtime / "gvfs" / mounts[0] / "open.txt";
  int fd = open(open_file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0) << open_file;
  char byte = 0;
  ASSERT_EQ(read(fd, &byte, 1), 1);

  ASSERT_EQ(second.Run("cancel.bsq", R"(
NETDISCONNECT "F:"
GETCONNECTION "F:" $A
$[1] = "[" & $A & "]"
WRITETO "results.txt" 1 1
)"),
            0)
      << second.Stderr();
  EXPECT_EQ(second.Stderr(), "");
  EXPECT_EQ(Results(second), std::vector<std::string>{"[]"});
  EXPECT_EQ(server_.Mounts(), std::vector<std::string>{});
  // The descriptor stays open until the checks are done; closed any earlier, it would leave the
  // disconnect nothing to force.
  close(fd);
}

TEST_F(NetScripts, WhatCannotBeConnectedIs531AndLeavesNothingBehind) {
  ScriptRun run;
  std::optional<int> status = run.Run("fail.bsq", Script(R"(
NETCONNECT "F:" "{UNC}" "wrong-password"
NETCONNECT "F:" "{UNC}"
NETCONNECT "F:" "\\127.0.0.1:{PORT}\nothing" "{PASSWORD}"
NETCONNECT "F:" "{UNC}\no such dir" "{PASSWORD}"
NETCONNECT "F:" "\\no-such-server.invalid\data" "{PASSWORD}"
NETCONNECT "C:" "{UNC}" "{PASSWORD}"
NETCONNECT "LPT1:" "{UNC}" "{PASSWORD}"
NETCONNECT "F:" "C:\tmp" "{PASSWORD}"
NETCONNECT "F:" "{UNC}" ""
GETCONNECTION "F:" $[3]
GETCONNECTION "F:" $A
GETCONNECTION "LPT1:" $B
GETCONNECTION "FF:" $B
NETDISCONNECT "F:"
NETDISCONNECT "LPT1"
$[1] = "[" & $A & "]"
WRITETO "results.txt" 1 1
)"));
  ASSERT_EQ(status, 0) << run.Stderr();
  const std::string err = run.Stderr();
  for (int line : {2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16}) {
    EXPECT_TRUE(Has(err, "A network error has occurred on line " +
                             std::to_string(line) + "."))
        << line << "\n"
        << err;
  }
  EXPECT_TRUE(Has(err,
                  "An empty string was used for a parameter which "
                  "requires a non-empty string on line 10."))
      << err;
  EXPECT_TRUE(Has(err, "Invalid parameter(s) on line 11.")) << err;
  EXPECT_FALSE(Has(err, "line 12.")) << err;
  EXPECT_EQ(Results(run), std::vector<std::string>{"[]"});
  const std::string trace = run.TraceText();
  for (const char* reason :
       {"2: network connect \"F:\"",
        "password given failed: the server "
        "refused the user or password",
        "3: network connect \"F:\"",
        "no password failed:", "7: network connect \"C:\"",
        "failed: a local drive", "8: network connect \"LPT1:\"",
        "failed: printer ports have no network connection here",
        "9: network connect \"F:\" \"C:\\\\tmp\" password given failed: not "
        "a network path",
        "12: network get \"F:\" -> not connected",
        "16: network disconnect \"LPT1\" force failed: printer ports"}) {
    EXPECT_TRUE(Has(trace, reason)) << reason << "\n" << trace;
  }
  EXPECT_EQ(server_.Mounts(), std::vector<std::string>{});
  EXPECT_EQ(server_.KeptConnections().find("[F]"), std::string::npos);
}

TEST_F(NetScripts, WithoutANetworkEveryCommandThatReachesItIs531) {
  ScriptRun first, offline, last;
  ASSERT_EQ(first.Run("connect.bsq",
                      Script("NETCONNECT \"F:\" \"{UNC}\" \"{PASSWORD}\"\n")),
            0)
      << first.Stderr();
  // No session bus: GIO has no GVfs to ask.
  const std::string no_bus = "DBUS_SESSION_BUS_ADDRESS=unix:path=" +
                             (offline.root() / "no-bus").string();
  // Spawn lets this entry take the place of the inherited bus address, so only this run is cut
  // off, while the mount made by the first one stays up.
  std::optional<int> status = offline.Run("offline.bsq", Script(R"(
NETCONNECT "G:" "{UNC}" "{PASSWORD}"
GETCONNECTION "F:" $A
NETDISCONNECT "F:"
GETCONNECTION "H:" $B
$[1] = "[" & $B & "]"
WRITETO "results.txt" 1 1
)"),
                                          {no_bus});
  ASSERT_EQ(status, 0) << offline.Stderr();
  const std::string err = offline.Stderr();
  for (int line : {2, 3, 4}) {
    EXPECT_TRUE(Has(err, "A network error has occurred on line " +
                             std::to_string(line) + "."))
        << line << "\n"
        << err;
  }
  EXPECT_FALSE(Has(err, "line 5.")) << err;
  EXPECT_EQ(Results(offline), std::vector<std::string>{"[]"});
  EXPECT_TRUE(Has(offline.TraceText(), "GVfs cannot reach smb:// here"))
      << offline.TraceText();
  // The connection is still there for a run that has the network.
  ASSERT_EQ(last.Run("cancel.bsq", "NETDISCONNECT \"F:\"\n"), 0)
      << last.Stderr();
  // The failed disconnect must not have dropped F:. If it had, this run would report an error, as
  // disconnecting an unconnected letter does.
  EXPECT_EQ(last.Stderr(), "");
}

TEST_F(NetScripts, ThePasswordShowsNowhere) {
  ProcessWatch watch(server_.password);
  ScriptRun run;
  WriteFile((run.work() / "a.txt").string(), "a\r\n");
  // The three connects take different ways: a refused password, an accepted one, and a share that
  // does not exist. The wrong password is the right one with an x added, so a search for the right
  // one finds it too.
  std::optional<int> status = run.Run("secret.bsq", Script(R"(
NETCONNECT "F:" "{UNC}" "{PASSWORD}x"
NETCONNECT "F:" "{UNC}" "{PASSWORD}"
COPY "a.txt" "F:\"
DEL "F:\a.txt"
NETDISCONNECT "F:"
NETCONNECT "F:" "\\127.0.0.1:{PORT}\nothing" "{PASSWORD}"
)"));
  std::set<std::string> seen = watch.Stop();
  ASSERT_EQ(status, 0) << run.Stderr();
  // An empty set proves nothing unless the watch has really looked, more than once.
  EXPECT_GT(watch.rounds(), 1);
  EXPECT_EQ(seen, std::set<std::string>{});
  EXPECT_FALSE(Has(run.Stderr(), server_.password)) << run.Stderr();
  EXPECT_FALSE(Has(run.TraceText(), server_.password)) << run.TraceText();
  EXPECT_TRUE(Has(run.TraceText(), "password given")) << run.TraceText();
  EXPECT_FALSE(AnyFileHolds(run.config(), server_.password));
  EXPECT_FALSE(AnyFileHolds(server_.runtime / "brisquel", server_.password));
  EXPECT_FALSE(AnyFileHolds(run.root() / "home", server_.password));
}

TEST_F(NetScripts, TheExampleListsTheFilesOfAShare) {
  WriteFile((server_.share / "b.txt").string(), "b");
  WriteFile((server_.share / "A.TXT").string(), "a");
  ScriptRun run;
  std::optional<int> status =
      run.RunFile(fs::path(BRISQUEL_SOURCE_DIR) / "examples" / "network.bsq",
                  {"N:", server_.Unc()}, server_.password + "\nA.TXT\n");
  ASSERT_EQ(status, 0) << run.Stderr();
  EXPECT_TRUE(
      Has(run.Stderr(), "Files on " + server_.Unc() +
                            " (2):\n  A.TXT\n  b.txt\n-- chosen: A.TXT"))
      << run.Stderr();
  EXPECT_TRUE(Has(run.TraceText(),
                  "network disconnect \"N:\" force -> "
                  "unmounted"))
      << run.TraceText();
}

TEST_F(NetScripts, TheBreakKeyEndsAMountThatHangs) {
  // A server that takes the connection and never answers.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // sin_port stays 0, so the system picks a free port; getsockname reads it back below for the
  // script's address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Nothing ever calls accept: the kernel completes the connection by itself, so the client
  // connects and then waits for a reply that does not come.
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));

  ScriptRun run;
  ASSERT_TRUE(run.Start("hang.bsq", "NETCONNECT \"F:\" \"\\\\127.0.0.1:" +
                                        port + "\\data\" \"x\"\n"));
  // Gives the program time to get into the mount; a signal sent at once could arrive while it is
  // still starting and test something else.
  std::this_thread::sleep_for(milliseconds(1500));
  auto pressed = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(run.pid(), SIGINT), 0);
  // 130 is 128 plus 2, the number of SIGINT, and comes from a normal exit: Wait returns no value
  // for a process that the signal itself has ended. The limit of 10 seconds is wider than the 5
  // checked next, so a slow ending is told from none.
  EXPECT_EQ(run.Wait(std::chrono::seconds(10)), 130) << run.Stderr();
  EXPECT_LT(std::chrono::steady_clock::now() - pressed,
            std::chrono::seconds(5));
  EXPECT_TRUE(Has(run.TraceText(), "failed: broken off with the Break key"))
      << run.TraceText();
  EXPECT_EQ(server_.KeptConnections().find("[F]"), std::string::npos);
  close(listener);
}

}  // namespace
}  // namespace brisquel

namespace brisquel {
namespace {

// Takes the server away: run on its own (ctest net_server_lost), since the
// server does not come back.
TEST(NetServerLost, AServerThatGoesAwayDuringACopyLeavesNothingHalfMapped) {
  std::optional<Server> found = net_testing::ServerFromEnvironment();
  ASSERT_TRUE(found) << "run these tests with tests/net/run-with-samba.sh";
  const Server server = *found;
  // The group is negated for kill below: 0, which an unset variable gives, would signal the test's
  // own group, and 1 would signal every process the user may reach.
  ASSERT_GT(server.smbd_group, 1);
  {
    // 512 blocks of 1 MiB make 512 MiB, so that the copy is still going on when the server is
    // killed. The inner scope closes the file, and so writes out its last bytes, before the script
    // starts.
    std::ofstream big(server.share / "big.bin", std::ios::binary);
    std::string block(1 << 20, 'b');
    for (int i = 0; i < 512; ++i) big << block;
  }
  ScriptRun run;
  ASSERT_TRUE(run.Start("lost.bsq", Fill(R"(
NETCONNECT "F:" "{UNC}" "{PASSWORD}"
COPY "F:\big.bin" "copy.bin"
NETDISCONNECT "F:"
GETCONNECTION "F:" $A
$[1] = "[" & $A & "]"
WRITETO "results.txt" 1 1
)",
                                         {{"UNC", server.Unc()},
                                          {"PASSWORD", server.password}})));
  // Once the copy has begun, every smbd process goes at once.
  const fs::path copy = run.work() / "copy.bin";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::error_code error;
  // Until the file exists, file_size returns the largest possible value and sets error; the size
  // test alone would then end the loop at once, hence the second condition.
  while (fs::file_size(copy, error) < (1u << 20) || error) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << run.Stderr();
    std::this_thread::sleep_for(milliseconds(2));
  }
  ASSERT_EQ(kill(-server.smbd_group, SIGKILL), 0);

  // The run goes on to its end: the copy fails as a file command does, the
  // letter goes with force.
  std::optional<int> status = run.Wait(std::chrono::seconds(90));
  ASSERT_EQ(status, 0) << run.Stderr() << run.TraceText();
  // A copy that fails part-way leaves no half file.
  EXPECT_FALSE(fs::exists(copy)) << fs::file_size(copy, error);
  const std::string err = run.Stderr();
  // The copy itself may succeed or report a DOS error: a file COPY cannot
  // read is passed over as on a local disk.
  EXPECT_FALSE(Has(err, "A network error")) << err;
  EXPECT_FALSE(Has(err, "on line 4.")) << err;
  EXPECT_FALSE(Has(err, "on line 5.")) << err;
  EXPECT_EQ(Results(run), std::vector<std::string>{"[]"});
  EXPECT_EQ(server.KeptConnections().find("[F]"), std::string::npos);
  EXPECT_EQ(server.Mounts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace brisquel
