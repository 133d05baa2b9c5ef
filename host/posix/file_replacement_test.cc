#include "host/posix/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/posix/file_descriptor.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writes `bytes` over the existing file `path` as the writers do.
bool Replace(const std::string& path, std::string_view bytes,
             bool* in_place = nullptr) {
  FileDescriptor fd(open(path.c_str(), O_RDWR | O_CLOEXEC));
  struct stat info;
  if (!fd.valid() || fstat(fd.get(), &info) != 0) return false;
  FileReplacement replacement;
  bool done = replacement.Begin(path, fd.get(), &info) &&
              replacement.Write(bytes) && replacement.Commit();
  if (in_place != nullptr) *in_place = replacement.in_place();
  return done;
}

TEST(ResolveWriteTargetTest, FollowsLinksToWhereTheWriteGoes) {
  ScratchDirectory scratch;
  fs::create_directories(scratch.path() / "real");
  WriteFile(scratch / "real/file.ini", "");
  fs::create_symlink("real/file.ini", scratch / "relative");
  fs::create_symlink(scratch / "relative", scratch / "chain");
  fs::create_symlink("real/new.ini", scratch / "dangling");
  fs::create_symlink("loop", scratch / "loop");
  struct Case {
    std::string path;
    std::string target;  // empty: refused
    int error;
  };
  const Case cases[] = {
      {scratch / "real/file.ini", scratch / "real/file.ini", 0},
      {scratch / "missing.ini", scratch / "missing.ini", 0},
      {scratch / "relative", scratch / "real/file.ini", 0},
      {scratch / "chain", scratch / "real/file.ini", 0},
      {scratch / "dangling", scratch / "real/new.ini", 0},
      {scratch / "loop", "", ELOOP},
  };
  for (const Case& c : cases) {
    std::string target;
    errno = 0;
    bool resolved = ResolveWriteTarget(c.path, &target);
    EXPECT_EQ(resolved, !c.target.empty()) << c.path;
    if (resolved) {
      EXPECT_EQ(fs::path(target).lexically_normal(), fs::path(c.target))
          << c.path;
    } else {
      EXPECT_EQ(errno, c.error) << c.path;
    }
  }
}

// In /tmp anyone may put a link under a name another program is about to
// write; following it would let them choose which file of ours is written.
TEST(ResolveWriteTargetTest,
     ALinkAnotherUserPlantedInASharedDirectoryIsNotFollowed) {
  if (!testing::CanBecomeOtherUser()) GTEST_SKIP() << "needs root";
  ScratchDirectory scratch;
  const fs::path shared = scratch.path() / "shared";
  fs::create_directories(shared);
  chmod(shared.c_str(), 01777);
  WriteFile(scratch / "victim", "mine");
  fs::create_symlink(scratch / "victim", shared / "planted");
  ASSERT_EQ(
      lchown((shared / "planted").c_str(), testing::kNobody, testing::kNoGroup),
      0);
  fs::create_symlink(scratch / "victim", shared / "own");
  std::string target;
  EXPECT_FALSE(ResolveWriteTarget(shared / "planted", &target));
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(ResolveWriteTarget(shared / "own", &target));
  EXPECT_EQ(target, scratch / "victim");
  // The same link in a directory that is not shared is the owner's own
  // business.
  chmod(shared.c_str(), 0777);
  EXPECT_TRUE(ResolveWriteTarget(shared / "planted", &target));
}

TEST(FileReplacementTest, ReplacesAFileWithoutALeftover) {
  ScratchDirectory scratch;
  const std::string path = scratch / "notes.ini";
  WriteFile(path, "old text that is longer");
  bool in_place = true;
  ASSERT_TRUE(Replace(path, "new", &in_place));
  EXPECT_FALSE(in_place);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"notes.ini"});

  // Nothing is in place until Commit(); without it the old file stays.
  {
    FileDescriptor fd(open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info;
    ASSERT_EQ(fstat(fd.get(), &info), 0);
    FileReplacement abandoned;
    ASSERT_TRUE(abandoned.Begin(path, fd.get(), &info));
    ASSERT_TRUE(abandoned.Write("never"));
  }
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(scratch.path()), std::vector<std::string>{"notes.ini"});
}

// A rename would give the other names the old text; so every name of a
// hard-linked file is given the new one.
TEST(FileReplacementTest, AFileWithSeveralHardLinksIsRewrittenInPlace) {
  ScratchDirectory scratch;
  const std::string path = scratch / "a.ini";
  WriteFile(path, "old text that is longer");
  fs::create_hard_link(path, scratch / "b.ini");
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  bool in_place = false;
  ASSERT_TRUE(Replace(path, "new", &in_place));
  EXPECT_TRUE(in_place);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ReadFile(scratch / "b.ini"), "new");
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Where the file system cannot open a file for writing without emptying
// it, the writers hand over a descriptor open for reading: a replacement is
// made as before, and a write in place empties the file only at Commit().
TEST(FileReplacementTest, ATargetOpenForReadingOnlyIsReplacedOrRewritten) {
  for (const bool linked : {false, true}) {
    ScratchDirectory scratch;
    const std::string path = scratch / "a.ini";
    WriteFile(path, "old text that is longer");
    if (linked) fs::create_hard_link(path, scratch / "b.ini");
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    ASSERT_EQ(fstat(fd.get(), &info), 0);
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Begin(path, fd.get(), &info));
    EXPECT_EQ(replacement.in_place(), linked);
    ASSERT_TRUE(replacement.Write("new"));
    EXPECT_EQ(ReadFile(path), "old text that is longer") << linked;
    ASSERT_TRUE(replacement.Commit()) << linked << " " << strerror(errno);
    EXPECT_EQ(ReadFile(path), "new") << linked;
    if (linked) {
      EXPECT_EQ(ReadFile(scratch / "b.ini"), "new");
    }
    std::vector<std::string> names = {"a.ini"};
    if (linked) names.push_back("b.ini");
    EXPECT_EQ(Names(scratch.path()), names);
  }
}

// A writer killed between making its temporary file and renaming it leaves
// the file behind; the next writer of the same file removes it, but never
// the file of a writer that still runs, nor anything else.
TEST(FileReplacementTest, TemporariesOfWritersThatAreGoneAreRemoved) {
  ScratchDirectory scratch;
  const std::string path = scratch / "win.ini";
  WriteFile(path, "");
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = ".win.ini." + std::to_string(gone) + ".123.tmp";
  const std::string alive = ".win.ini." + std::to_string(getppid()) + ".4.tmp";
  const std::vector<std::string> others = {
      ".win.ini." + std::to_string(gone) + ".tmp",      // not a temporary name
      ".other.ini." + std::to_string(gone) + ".5.tmp",  // another file's
  };
  WriteFile(scratch / dead, "half");
  WriteFile(scratch / alive, "busy");
  for (const std::string& name : others) WriteFile(scratch / name, "");

  ASSERT_TRUE(Replace(path, "x"));
  std::vector<std::string> expected = others;
  expected.push_back(alive);
  expected.push_back("win.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(scratch.path()), expected);
}

}  // namespace
}  // namespace brisquel
