// The file commands on a drive letter connected to a real SMB share (smbd
// through the GVfs daemons and their FUSE directory, all started by
// run-with-samba.sh), checked against the bytes in the server's directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/net/net_test_support.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using net_testing::Fill;
using net_testing::Results;
using net_testing::ScriptRun;
using net_testing::Server;
using net_testing::ServerFiles;
using testing::WriteFile;
using Files = std::map<std::string, std::string>;

// The line of `script` on which `text` stands, counted from 1.
int LineOf(const std::string& script, const std::string& text) {
  const size_t at = script.find(text);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(
                       std::count(script.begin(), script.begin() + at, '\n'));
}

// The error lines of a run's standard error: "... on line N." each.
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> lines;
  for (size_t at = err.find(" on line "); at != std::string::npos;
       at = err.find(" on line ", at + 1)) {
    const size_t start = err.rfind('\n', at);
    const size_t end = err.find('.', at + 9);
    lines.push_back(
        err.substr(start == std::string::npos ? 0 : start + 1,
                   end + 1 - (start == std::string::npos ? 0 : start + 1)));
  }
  return lines;
}

// Marks a file on the server with DOS attributes, as Samba keeps them.
void SetDosAttributes(const fs::path& file, const char* text) {
  ASSERT_EQ(setxattr(file.c_str(), "user.DOSATTRIB", text, strlen(text) + 1, 0),
            0)
      << file;
}

// The process id of a process that has ended.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

class NetFiles : public net_testing::ShareTest {
 protected:
  std::string Script(const std::string& text, const ScriptRun& run) const {
    return Fill(text, {{"UNC", server_.Unc()},
                       {"VETOED", server_.VetoedUnc()},
                       {"PASSWORD", server_.password},
                       {"WORK", run.work().string()}});
  }
};

// The share's FUSE directory cannot open a file for writing without
// emptying it, keeps no modes, owners or extended attributes of ours, and
// finds names without regard to case: every write still lands whole, under
// the name the file had, and a read-only file keeps its bytes.
TEST_F(NetFiles, WritesReplaceFilesOnTheShareAndLeaveNothingBehind) {
  const std::string bytes =
      std::string("new\r\n\0\xFF", 7) + std::string(200000, 'n') + "\r\n";
  const std::string old_text = "old contents, longer than the new ones\r\n";
  const fs::path& share = server_.share;
  WriteFile(share / "exist.txt", old_text + old_text);
  WriteFile(share / "Case.txt", old_text);
  WriteFile(share / "w.txt", old_text);
  WriteFile(share / "ex.ini", "[s]\r\nk=old\r\nother=1\r\n");
  WriteFile(share / "ro.txt", "locked\r\n");
  WriteFile(share / "ro.ini", "[s]\r\nk=locked\r\n");
  SetDosAttributes(share / "ro.txt", "0x21");
  SetDosAttributes(share / "ro.ini", "0x21");
  // Left by writers that were killed: the next write of the file removes
  // them.
  const std::string gone = std::to_string(GonePid());
  WriteFile(share / (".exist.txt." + gone + ".1.tmp"), "half");
  WriteFile(share / (".w.txt." + gone + ".2.tmp"), "half");

  ScriptRun run;
  WriteFile(run.work() / "src.bin", bytes);
  const std::string script = Script(R"(
NETCONNECT "F:" "{UNC}" "{PASSWORD}"
COPY "{WORK}/src.bin" "F:\exist.txt"
#A = FILES
COPY "{WORK}/src.bin" "F:\new.bin"
COPY "{WORK}/src.bin" "F:\CASE.TXT"
COPY "F:\exist.txt" "F:\copy.txt"
COPY "{WORK}/src.bin" "F:\ro.txt"
#B = FILES
$[0] = "line zero"
$[1] = "line one"
WRITETO "F:\w.txt" 0 1
WRITETO "F:\wnew.txt" 0 1
WRITETO "F:\RO.TXT" 0 1
SETENTRY "s" "k" "new" "F:\ex.ini"
SETENTRY "s" "k" "v" "F:\new.ini"
SETENTRY "s" "k" "new" "F:\ro.ini"
GETENTRY "s" "other" $A "F:\EX.INI"
NETDISCONNECT "F:"
$[2] = $#A & " " & $#B & " " & $A
WRITETO "{WORK}/results.txt" 2 2
)",
                                    run);
  ASSERT_EQ(run.Run("writes.bsq", script), 0) << run.Stderr();
  EXPECT_EQ(
      ErrorLines(run.Stderr()),
      (std::vector<std::string>{
          "A DOS error has occurred on line " +
              std::to_string(LineOf(script, "WRITETO \"F:\\RO.TXT\"")) + ".",
          "Command failed on line " +
              std::to_string(LineOf(script, "\"F:\\ro.ini\"")) + "."}))
      << run.Stderr();
  EXPECT_EQ(Results(run), std::vector<std::string>{"1 1 1"});
  const std::string lines = "line zero\r\nline one\r\n";
  const Files expected = {
      {"Case.txt", bytes},
      {"copy.txt", bytes},
      {"ex.ini", "[s]\r\nk=new\r\nother=1\r\n"},
      {"exist.txt", bytes},
      {"new.bin", bytes},
      {"new.ini", "[s]\r\nk=v\r\n"},
      {"ro.ini", "[s]\r\nk=locked\r\n"},
      {"ro.txt", "locked\r\n"},
      {"w.txt", lines},
      {"wnew.txt", lines},
  };
  const Files found = ServerFiles(share);
  EXPECT_TRUE(found == expected);  // not printed: the bytes are long
  for (const auto& [name, content] : found) {
    const auto it = expected.find(name);
    EXPECT_TRUE(it != expected.end() && it->second == content)
        << name << " (" << content.size() << " bytes)";
  }
}

// REN, DEL, MD, RD, READFROM, FILEFILL, MATCH and GETATTR on the share keep
// the rules they follow on a local disk.
TEST_F(NetFiles, TheOtherFileCommandsKeepTheirRulesOnTheShare) {
  const fs::path& share = server_.share;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    WriteFile(share / name, std::string(1, name[0]));
  }
  WriteFile(share / "B.OLD", "old b");
  WriteFile(share / ".hidden.txt", "h");
  WriteFile(share / "ro.txt", "locked");
  SetDosAttributes(share / "ro.txt", "0x21");
  WriteFile(share / "sub" / "inner.txt", "one\r\ntwo\r\n");

  ScriptRun run;
  const std::string script = Script(R"(
NETCONNECT "F:" "{UNC}" "{PASSWORD}"
REN "F:\a.txt" "A.TXT"
#A = FILES
REN "F:\b.txt" "b.old"
#B = FILES
REN "F:\?.TXT" "*.ren"
#C = FILES
DEL "F:\C.REN"
#D = FILES
DEL "F:\ro.txt"
#E = FILES
MD "F:\New"
MD "F:\NEW"
MD "F:\sub"
RD "F:\SUB"
RD "F:\new"
READFROM "F:\SUB\INNER.TXT" 10 20
#F = LINES
FILEFILL "F:\*.*" 30 60
#G = LINES
MATCH "F:\*.*" $M
MATCH "F:\*.*" $N
MATCH "F:\*.*" $O
#H = GETATTR "F:\RO.TXT"
#I = GETATTR "F:\sub"
NETDISCONNECT "F:"
$[0] = $#A & " " & $#B & " " & $#C & " " & $#D & " " & $#E
$[1] = $#F & " " & $[10] & "," & $[11] & "," & $[12]
$[2] = $#G & " " & $[30] & "," & $[31] & "," & $[32] & "," & $[33]
$[3] = $M & "," & $N & "," & $O
$[4] = $#H & " " & $#I
WRITETO "{WORK}/results.txt" 0 4
)",
                                    run);
  ASSERT_EQ(run.Run("others.bsq", script), 0) << run.Stderr();
  std::vector<std::string> errors;
  for (const char* line :
       {"MD \"F:\\NEW\"", "MD \"F:\\sub\"", "RD \"F:\\SUB\""}) {
    errors.push_back("A DOS error has occurred on line " +
                     std::to_string(LineOf(script, line)) + ".");
  }
  EXPECT_EQ(ErrorLines(run.Stderr()), errors) << run.Stderr();
  EXPECT_EQ(Results(run), (std::vector<std::string>{
                              "1 0 3 1 1",
                              "3 one,two,",
                              "4 A.ren,B.OLD,b.ren,ro.txt",
                              "A.ren,B.OLD,b.ren",
                              "1 16",
                          }));
  EXPECT_EQ(ServerFiles(share), (Files{
                                    {".hidden.txt", "h"},
                                    {"A.ren", "a"},
                                    {"B.OLD", "old b"},
                                    {"b.ren", "b"},
                                    {"ro.txt", "locked"},
                                    {"sub/", ""},
                                    {"sub/inner.txt", "one\r\ntwo\r\n"},
                                }));
}

// A server that refuses the name of the file a replacement would be written
// to (this one vetoes *.tmp) leaves one way: the old file emptied and
// written anew.
TEST_F(NetFiles, WhereTheServerRefusesNewFilesTheOldOnesAreWrittenInPlace) {
  const fs::path& share = server_.vetoed;
  const std::string old_text = "old contents, longer than the new ones\r\n";
  WriteFile(share / "w.txt", old_text);
  WriteFile(share / "ex.ini", "[s]\r\nk=old\r\n");
  WriteFile(share / "exist.bin", old_text + old_text);

  ScriptRun run;
  WriteFile(run.work() / "src.bin", "copied\r\n");
  const std::string script = Script(R"(
NETCONNECT "G:" "{VETOED}" "{PASSWORD}"
$[0] = "written in place"
WRITETO "G:\w.txt" 0 0
SETENTRY "s" "k" "new" "G:\ex.ini"
COPY "{WORK}/src.bin" "G:\exist.bin"
WRITETO "G:\new.tmp" 0 0
NETDISCONNECT "G:"
)",
                                    run);
  ASSERT_EQ(run.Run("in-place.bsq", script), 0) << run.Stderr();
  EXPECT_EQ(ErrorLines(run.Stderr()),
            std::vector<std::string>{
                "A DOS error has occurred on line " +
                std::to_string(LineOf(script, "\"G:\\new.tmp\"")) + "."})
      << run.Stderr();
  EXPECT_EQ(ServerFiles(share), (Files{
                                    {"ex.ini", "[s]\r\nk=new\r\n"},
                                    {"exist.bin", "copied\r\n"},
                                    {"w.txt", "written in place\r\n"},
                                }));
}

}  // namespace
}  // namespace brisquel
