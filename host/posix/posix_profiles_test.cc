/*
 * Exercises PosixProfiles on real files and compares the text byte for byte, along with owner,
 * mode, extended attributes and the names left in the directory. Three tests fork writers, to have
 * two at once, one that hits a size limit and one that is killed. A failed expectation in a child
 * would not reach the parent, so the children that finish report by exit status, and the parent
 * does the checking after waitpid. Cases that need a second user run only where the process can
 * become one.
 */
#include "host/posix/posix_profiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "host/posix/ini_document.h"
#include "host/posix/posix_file_system.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

// With "C:" in front the result names the same file in DOS form, since C: is rooted at /.
std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class PosixProfilesTest : public ::testing::Test {
 protected:
  PosixProfilesTest() { fs::create_directories(config_); }

  ScratchDirectory scratch_;
  std::string config_ = scratch_ / "config";
  PosixFileSystem files_;
  // Holds a reference to files_ and takes config_, so it must stay declared after both.
  PosixProfiles profiles_{config_, files_};
};

TEST_F(PosixProfilesTest, WinIniIsTheDefaultFileInTheConfigDirectory) {
  ASSERT_TRUE(profiles_.WriteString("", "windows", "MouseSpeed", "1"));
  // A new file starts with the section line, and lines end in CR LF.
  EXPECT_EQ(ReadFile(config_ + "/win.ini"), "[windows]\r\nMouseSpeed=1\r\n");
  EXPECT_EQ(profiles_.GetString("", "WINDOWS", "mousespeed", "X"), "1");
  EXPECT_EQ(profiles_.GetString("WIN.INI", "windows", "MouseSpeed", "X"), "1");
  // A third spelling must land in the same file; on a file system that tells case apart it could
  // otherwise create a second one, and the read through the default name would miss Beep.
  ASSERT_TRUE(profiles_.WriteString("Win.Ini", "windows", "Beep", "yes"));
  EXPECT_EQ(profiles_.GetString("", "windows", "beep", ""), "yes");
}

TEST_F(PosixProfilesTest,
       NamedFilesLiveInTheConfigDirectoryOrWhereTheirPathSays) {
  ASSERT_TRUE(profiles_.WriteString("MyApp.ini", "Options", "Size", "10"));
  EXPECT_TRUE(fs::exists(config_ + "/MyApp.ini"));
  EXPECT_EQ(profiles_.GetString("MYAPP.INI", "options", "size", ""), "10");

  std::string elsewhere = scratch_ / "apps/Tool.ini";
  fs::create_directories(scratch_ / "apps");
  ASSERT_TRUE(profiles_.WriteString(elsewhere, "a", "b", "linux path"));
  // Both the directory and the file name are in the wrong case here, so each part of the path has
  // to be looked up.
  EXPECT_EQ(profiles_.GetString("C:" + Backslashed(scratch_ / "APPS/tool.ini"),
                                "A", "B", ""),
            "linux path");
  // Replaces the value written through the Linux path, which shows that both forms reach one file.
  ASSERT_TRUE(profiles_.WriteString("C:" + Backslashed(elsewhere), "a", "b",
                                    "dos path"));
  EXPECT_EQ(profiles_.GetString(elsewhere, "a", "b", ""), "dos path");
}

TEST_F(PosixProfilesTest, MissingFileSectionOrEntryGivesTheFallback) {
  EXPECT_EQ(profiles_.GetString("none.ini", "a", "b", "dflt"), "dflt");
  WriteFile(config_ + "/win.ini", "[windows]\r\nLoad=\r\n");
  EXPECT_EQ(profiles_.GetString("", "fonts", "Load", "dflt"), "dflt");
  EXPECT_EQ(profiles_.GetString("", "windows", "Run", "dflt"), "dflt");
  // "Load=" is an entry with an empty value, so the fallback does not apply.
  EXPECT_EQ(profiles_.GetString("", "windows", "Load", "dflt"), "");
}

TEST_F(PosixProfilesTest, WritingKeepsTheRestOfTheFileAsItWas) {
  WriteFile(config_ + "/win.ini",
            "; keep me\r\n[windows]\r\nLoad=a.exe\r\n\r\n[fonts]\r\nx=1\r\n");
  // The section is found as [windows] and keeps that spelling. The new entry goes after the last
  // entry of its section and before the blank line, so the gap in front of [fonts] stays.
  ASSERT_TRUE(profiles_.WriteString("", "Windows", "MouseSpeed", "1"));
  EXPECT_EQ(ReadFile(config_ + "/win.ini"),
            "; keep me\r\n[windows]\r\nLoad=a.exe\r\nMouseSpeed=1\r\n\r\n"
            "[fonts]\r\nx=1\r\n");
}

// Value, entry name and section name are each tried with line breaks. Written as it stands, the
// first value would end the Load line after "b" and add a section and an entry of its own.
TEST_F(PosixProfilesTest, RefusesTextsThatWouldWriteOtherEntries) {
  WriteFile(config_ + "/win.ini", "[windows]\r\nLoad=a.exe\r\n");
  EXPECT_FALSE(
      profiles_.WriteString("", "windows", "Load", "b\r\n[evil]\r\nrun=x"));
  EXPECT_FALSE(profiles_.WriteString("", "windows", "Run=x\r\nLoad", "b"));
  EXPECT_FALSE(profiles_.WriteString("", "a]\r\n[b", "k", "v"));
  EXPECT_FALSE(profiles_.WriteString("", "", "k", "v"));
  EXPECT_EQ(ReadFile(config_ + "/win.ini"), "[windows]\r\nLoad=a.exe\r\n");
}

TEST_F(PosixProfilesTest, FollowsALinkAndKeepsTheFilesMode) {
  std::string real = scratch_ / "dotfiles/win.ini";
  WriteFile(real, "[windows]\r\n");
  // A mode unlike the 0644 that a new file gets under a umask of 022, so a replacement made with
  // default rights would show.
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, config_ + "/win.ini");
  ASSERT_TRUE(profiles_.WriteString("", "windows", "MouseSpeed", "1"));
  // Renaming a new file over the link's own name would have turned the link into a regular file
  // and left the real one unchanged.
  EXPECT_TRUE(fs::is_symlink(config_ + "/win.ini"));
  EXPECT_EQ(ReadFile(real), "[windows]\r\nMouseSpeed=1\r\n");
  struct stat info;
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Each writer's entries must all survive: a read-modify-write that is not
// locked loses the other process's entries written in between.
TEST_F(PosixProfilesTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWriters = 2;
  constexpr int kEntries = 200;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem files;
      PosixProfiles profiles(config_, files);
      bool ok = true;
      for (int i = 0; i < kEntries; ++i) {
        // The writer's number is part of the name (w0_5, w1_5), so the two never write the same
        // entry and a missing one can only be a lost update.
        std::string key =
            "w" + std::to_string(writer) + "_" + std::to_string(i);
        // The write stands before "&& ok" so that it still runs after an earlier failure; the
        // other way round, the first failure would skip the rest.
        ok = profiles.WriteString("shared.ini", "data", key, key + "-value") &&
             ok;
      }
      // _exit leaves without running destructors or the rest of the test program, so the child
      // does not clean up the scratch directory that the parent still uses.
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  IniDocument document = IniDocument::Parse(ReadFile(config_ + "/shared.ini"));
  int found = 0;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kEntries; ++i) {
      std::string key = "w" + std::to_string(writer) + "_" + std::to_string(i);
      // Adds 1 for each entry with its own value; 2 writers with 200 entries make 400.
      found += document.Get("data", key) == key + "-value";
    }
  }
  EXPECT_EQ(found, kWriters * kEntries);
}

// Sorted because the iterator gives no fixed order. Names that begin with a dot are listed too, so
// a hidden temporary file would be noticed.
std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A write that breaks off half way (here: the file-size limit) must leave
// the old file whole and no temporary file behind.
TEST_F(PosixProfilesTest, AWriteThatFailsHalfWayLeavesTheOldFile) {
  const std::string old_text = "[windows]\r\nLoad=a.exe\r\n";
  WriteFile(config_ + "/win.ini", old_text);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process at the limit. Ignored, it lets write fail with an error,
    // so the code's own error path is what runs.
    signal(SIGXFSZ, SIG_IGN);
    // The old text has 23 bytes and the new one 129 (23 plus "Run=", 100 letters and a line end),
    // so a limit of 40 stops the write part of the way. It is set in the child because the parent
    // could not raise a lowered hard limit again without privilege.
    rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem files;
    PosixProfiles profiles(config_, files);
    bool written =
        profiles.WriteString("", "windows", "Run", std::string(100, 'x'));
    // Turned round: exit status 0 means that the write was refused, as it should be.
    _exit(written ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the write was reported as done";
  EXPECT_EQ(ReadFile(config_ + "/win.ini"), old_text);
  EXPECT_EQ(Names(config_), (std::vector<std::string>{"win.ini"}));
}

// A write that the user could not make to the file itself is refused with
// the file unchanged, also where the directory would let a new file be
// renamed over it: a file without write permission (for root as well: the
// DOS read-only attribute), and another user's file in a directory that
// everybody may write.
TEST_F(PosixProfilesTest, RefusesAFileThisUserMayNotWrite) {
  chmod(scratch_.path().c_str(), 0755);
  // Everybody may create and rename files here, so the directory gives no reason to refuse; only
  // the rights on the file itself are left.
  chmod(config_.c_str(), 0777);
  const uid_t self = geteuid();
  struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool by_nobody;
  };
  // The first case needs no second user. In the second, nobody owns the file but its mode forbids
  // writing; in the third, the mode lets only root write.
  const Case cases[] = {
      {"locked.ini", self, 0444, false},
      {"their_locked.ini", testing::kNobody, 0444, true},
      {"roots.ini", 0, 0644, true},
  };
  const std::string old_text = "[windows]\r\nLoad=a.exe\r\n";
  for (const Case& c : cases) {
    // Skips the single case and not the test, so locked.ini is checked for ordinary users as well.
    if (c.by_nobody && !testing::CanBecomeOtherUser()) continue;
    const std::string path = config_ + "/" + c.name;
    WriteFile(path, old_text);
    // A group of -1 leaves the group as it is.
    ASSERT_EQ(chown(path.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // The objects are built inside the lambda, so everything from resolving the path to writing is
    // done as the user the case asks for.
    auto write = [&] {
      PosixFileSystem files;
      PosixProfiles profiles(config_, files);
      return profiles.WriteString(c.name, "windows", "Load", "b.exe");
    };
    std::optional<bool> written =
        c.by_nobody ? testing::AsNobody(write) : std::optional(write());
    // An empty optional is not equal to false, so a run that brings back no answer fails here too.
    EXPECT_EQ(written, false) << c.name;
    EXPECT_EQ(ReadFile(path), old_text) << c.name;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
  }
}

// The new file stands in for the old one in every respect but its text:
// owner and group (root writing a user's file), mode, and extended
// attributes such as the DOS hidden bit.
TEST_F(PosixProfilesTest, TheFileKeepsItsOwnerModeAndAttributes) {
  const std::string path = config_ + "/win.ini";
  WriteFile(path, "[windows]\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Giving a file away needs root. Without it the test still checks that the owner and group stay
  // as they were.
  if (testing::CanBecomeOtherUser()) {
    ASSERT_EQ(chown(path.c_str(), testing::kNobody, testing::kNoGroup), 0);
  }
  bool has_attribute =
      setxattr(path.c_str(), "user.DOSATTRIB", "0x22", 4, 0) == 0;
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  ASSERT_TRUE(profiles_.WriteString("", "windows", "MouseSpeed", "1"));
  EXPECT_EQ(ReadFile(path), "[windows]\r\nMouseSpeed=1\r\n");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // The whole mode is compared, file type included, so the result must still be a regular file.
  EXPECT_EQ(after.st_mode, before.st_mode);
  if (has_attribute) {
    // getxattr adds no NUL; the zeroed buffer ends the 4 bytes so that they can be compared as a
    // string.
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof(value)),
              4);
    EXPECT_STREQ(value, "0x22");
  }
}

// Killed at any moment, a writer leaves the old file or the new one, whole;
// and what the killed writers left behind is gone after the next write.
TEST_F(PosixProfilesTest, AWriterKilledMidWayLeavesAWholeFileAndNoLeftovers) {
  const std::string path = config_ + "/win.ini";
  // Different letters and lengths, so a cut-off text or a mixture of the two equals neither.
  const std::string first(3000, 'a');
  const std::string second(5000, 'b');
  ASSERT_TRUE(profiles_.WriteString("", "data", "value", first));
  // The fixed seed gives the same delays on every run, though where in a write the kill lands
  // still varies.
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem files;
      PosixProfiles profiles(config_, files);
      // Has no end of its own: only SIGKILL stops it, and as that cannot be caught, the child gets
      // no chance to clean up.
      for (int i = 0;; ++i) {
        profiles.WriteString("", "data", "value", i % 2 ? first : second);
      }
    }
    // Between 200 and 3199 microseconds, to spread the kills over start-up and different stages of
    // writing.
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % 3000 + 200));
    kill(child, SIGKILL);
    // Once the child is reaped nothing writes any more, so the read below sees a settled state.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    std::optional<std::string> value =
        IniDocument::Parse(ReadFile(path)).Get("data", "value");
    ASSERT_TRUE(value == first || value == second)
        << "round " << round << ": " << (value ? value->size() : 0) << " bytes";
  }
  // Clears what the killed writers may have left, and also shows that none of them left a lock
  // that blocks later writers.
  ASSERT_TRUE(profiles_.WriteString("", "data", "value", "done"));
  EXPECT_EQ(Names(config_), std::vector<std::string>{"win.ini"});
}

// Where the user may write the file but not its directory, the file is
// written in place: the right to write the file is what counts.
TEST_F(PosixProfilesTest, AWritableFileInADirectoryThatIsNotIsWrittenInPlace) {
  if (!testing::CanBecomeOtherUser()) GTEST_SKIP() << "needs root";
  chmod(scratch_.path().c_str(), 0755);
  const std::string path = config_ + "/win.ini";
  WriteFile(path, "[windows]\r\nLoad=a.exe\r\n");
  // Nobody owns the file but, with the directory at 0755, can neither create nor rename anything
  // beside it.
  ASSERT_EQ(chown(path.c_str(), testing::kNobody, testing::kNoGroup), 0);
  ASSERT_EQ(chmod(config_.c_str(), 0755), 0);
  // Both halves must hold for true: the existing file is written, while new.ini is refused because
  // creating it needs the right to write the directory.
  std::optional<bool> written = testing::AsNobody([&] {
    PosixFileSystem files;
    PosixProfiles profiles(config_, files);
    return profiles.WriteString("", "windows", "Load", "b.exe") &&
           !profiles.WriteString("new.ini", "windows", "Load", "b.exe");
  });
  EXPECT_EQ(written, true) << "the file written, no new file made";
  EXPECT_EQ(ReadFile(path), "[windows]\r\nLoad=b.exe\r\n");
  EXPECT_EQ(Names(config_), std::vector<std::string>{"win.ini"});
}

}  // namespace
}  // namespace brisquel
