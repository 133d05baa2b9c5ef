/*
 * Runs the text file readers and writers on real files and devices, mostly in a scratch directory
 * where bare names are looked up. The fixture's two helpers each take a file through opening,
 * transfer and closing, and the tests then compare the bytes, owner, mode or links found on disk.
 * Some cases act as a second user and are skipped when the test may not change user.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "host/posix/posix_file_system.h"
#include "host/posix/posix_system_info.h"
#include "tests/support/other_user.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

class PosixTextFilesTest : public ::testing::Test {
 protected:
  std::string ReadAll(const std::string& path) {
    std::unique_ptr<TextFileReader> reader;
    EXPECT_EQ(files_.OpenTextFile(path, &reader), dos_error::kNone) << path;
    // EXPECT_EQ does not end the function, so this avoids a null reader and makes the caller's
    // comparison fail.
    if (!reader) return "<not opened>";
    std::string bytes;
    // Small on purpose, so that reading takes several calls: the four bytes of "a\r\nb" come as
    // three, then one, then the 0 that ends the loop.
    char buffer[3];
    while (size_t count = reader->Read(buffer, sizeof(buffer))) {
      bytes.append(buffer, count);
    }
    return bytes;
  }
  int Create(const std::string& path, std::string_view bytes) {
    std::unique_ptr<TextFileWriter> writer;
    int error = files_.CreateTextFile(path, &writer);
    if (error != dos_error::kNone) return error;
    bool ok = writer->Write(bytes);
    // Close() stands first so that it runs even after a failed Write(); a failure of either
    // becomes kWriteFault.
    return writer->Close() && ok ? dos_error::kNone : dos_error::kWriteFault;
  }

  ScratchDirectory scratch_;
  PosixFileSystem files_{DefaultDriveMap(), scratch_.path().string()};
};

TEST_F(PosixTextFilesTest, ReadsFilesFoundWithoutRegardToCase) {
  WriteFile(scratch_ / "Notes.TXT", "a\r\nb");
  EXPECT_EQ(ReadAll("notes.txt"), "a\r\nb");
  EXPECT_EQ(ReadAll(scratch_ / "NOTES.txt"), "a\r\nb");
}

TEST_F(PosixTextFilesTest, OpenErrorsAreDosErrors) {
  std::filesystem::create_directories(scratch_ / "dir");
  std::unique_ptr<TextFileReader> reader;
  EXPECT_EQ(files_.OpenTextFile("missing.txt", &reader),
            dos_error::kFileNotFound);
  EXPECT_EQ(files_.OpenTextFile("nodir\\x.txt", &reader),
            dos_error::kPathNotFound);
  EXPECT_EQ(files_.OpenTextFile("dir", &reader), dos_error::kAccessDenied);
  // A directory can be opened for reading and is refused only after fstat, before the caller's
  // pointer is set.
  EXPECT_EQ(reader, nullptr);
  std::unique_ptr<TextFileWriter> writer;
  EXPECT_EQ(files_.CreateTextFile("nodir\\x.txt", &writer),
            dos_error::kPathNotFound);
  EXPECT_EQ(files_.CreateTextFile("dir", &writer), dos_error::kAccessDenied);
  EXPECT_EQ(writer, nullptr);
}

TEST_F(PosixTextFilesTest, CreateMakesOrEmptiesTheFile) {
  ASSERT_EQ(Create("new.txt", "one\r\n"), dos_error::kNone);
  EXPECT_EQ(ReadFile(scratch_ / "new.txt"), "one\r\n");
  // An existing file is found in any case and keeps its name.
  WriteFile(scratch_ / "Old.TXT", "a much longer old text");
  ASSERT_EQ(Create("OLD.txt", "new"), dos_error::kNone);
  EXPECT_EQ(ReadFile(scratch_ / "Old.TXT"), "new");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "OLD.txt"));
  // More than one buffer's worth arrives whole.
  std::string big(200000, 'x');
  ASSERT_EQ(Create("big.txt", big), dos_error::kNone);
  EXPECT_EQ(ReadFile(scratch_ / "big.txt"), big);
}

// Root may open a file without write permission; DOS never writes one.
TEST_F(PosixTextFilesTest, ReadOnlyFileIsRefusedUntouched) {
  const std::string path = scratch_ / "ro.txt";
  WriteFile(path, "keep");
  // An ordinary user is stopped by open(), root by the check of the owner's write bit, so both get
  // the same error.
  chmod(path.c_str(), 0444);
  EXPECT_EQ(Create("ro.txt", "lost"), dos_error::kAccessDenied);
  EXPECT_EQ(ReadFile(path), "keep");
}

// Killed at any moment, a writer leaves the old text or the new one, whole:
// the file is not emptied when it is opened.
TEST_F(PosixTextFilesTest, AWriterKilledMidWayLeavesAWholeFile) {
  const std::string path = scratch_ / "out.txt";
  // The two texts differ in letter and in length, so a cut or mixed file matches neither.
  const std::string first(100000, 'a');
  const std::string second(150000, 'b');
  WriteFile(path, first);
  std::mt19937 random(54321);
  for (int round = 0; round < 20; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so the child never returns into the test framework; only the kill
      // stops it. It begins with `second`, as `first` is already in the file.
      for (int i = 0;; ++i) Create("out.txt", i % 2 ? first : second);
    }
    // Waits between 200 and 3199 microseconds, so that the kill falls at varying points of the
    // write.
    std::this_thread::sleep_for(
        std::chrono::microseconds(random() % 3000 + 200));
    kill(child, SIGKILL);
    // The child must be gone before the file is read, or it could still be replacing it.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string text = ReadFile(path);
    ASSERT_TRUE(text == first || text == second)
        << "round " << round << ": " << text.size() << " bytes";
  }
}

// The new text goes where the old one was in every respect: through links
// to their target, to every name of a hard-linked file, with the file's
// owner, group and mode.
TEST_F(PosixTextFilesTest, TheFileKeepsItsLinksOwnerAndMode) {
  fs::create_directories(scratch_.path() / "real");
  const std::string real = scratch_ / "real/data.txt";
  WriteFile(real, "old");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  // A file made by root would belong to root anyway; another owner shows whether ownership is
  // really carried over.
  if (testing::CanBecomeOtherUser()) {
    ASSERT_EQ(chown(real.c_str(), testing::kNobody, testing::kNoGroup), 0);
  }
  fs::create_symlink("real/data.txt", scratch_ / "link.txt");
  struct stat before;
  ASSERT_EQ(stat(real.c_str(), &before), 0);
  ASSERT_EQ(Create("link.txt", "through the link"), dos_error::kNone);
  // Had the link itself been replaced, it would now be a regular file and the old text would still
  // be in its target.
  EXPECT_TRUE(fs::is_symlink(scratch_ / "link.txt"));
  EXPECT_EQ(ReadFile(real), "through the link");
  struct stat after;
  ASSERT_EQ(stat(real.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode, before.st_mode);

  // Putting a new file in place of one name would part it from the other. Writing by the second
  // name and reading by the first shows that both still mean the same file.
  fs::create_hard_link(real, scratch_ / "second name.txt");
  ASSERT_EQ(Create("second name.txt", "both names"), dos_error::kNone);
  EXPECT_EQ(ReadFile(real), "both names");
}

TEST_F(PosixTextFilesTest, AnotherUsersFileIsRefusedUntouched) {
  if (!testing::CanBecomeOtherUser()) GTEST_SKIP() << "needs root";
  // Anyone may now create and rename files here, so a refusal must come from the file's own
  // permissions and not from the directory's.
  chmod(scratch_.path().c_str(), 0777);
  const std::string path = scratch_ / "roots.txt";
  WriteFile(path, "keep");
  std::optional<bool> refused = testing::AsNobody([&] {
    std::unique_ptr<TextFileWriter> writer;
    return files_.CreateTextFile("roots.txt", &writer) ==
           dos_error::kAccessDenied;
  });
  // An empty optional fails this comparison as well as false does.
  EXPECT_EQ(refused, true);
  EXPECT_EQ(ReadFile(path), "keep");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // A replacement made by the other user would not belong to root.
  EXPECT_EQ(info.st_uid, 0u);
}

// TEMPFILENAME leaves the file in place, so in a shared directory such as
// /tmp nobody else can take the name before WRITETO writes it; and a link
// that is nonetheless planted there is not followed.
TEST_F(PosixTextFilesTest, ATemporaryFileNameCannotBeTurnedIntoAnotherFile) {
  if (!testing::CanBecomeOtherUser()) GTEST_SKIP() << "needs root";
  const fs::path shared = scratch_.path() / "tmp";
  fs::create_directories(shared);
  // The other user must be able to pass through this directory to reach the shared one.
  chmod(scratch_.path().c_str(), 0755);
  // The sticky bit, as on /tmp: in a directory open to all, only the owner of a file or of the
  // directory, or root, may remove or rename it.
  chmod(shared.c_str(), 01777);
  const std::string victim = scratch_ / "victim.txt";
  WriteFile(victim, "precious");
  testing::ScopedEnvironment tmpdir("TMPDIR", shared.c_str());
  PosixSystemInfo system("/config", "/data");
  const std::string name = system.CreateTempFile("BSQ");
  ASSERT_FALSE(name.empty());
  struct stat info;
  ASSERT_EQ(lstat(name.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Two ways to take the name: removing the file, which the sticky bit forbids, and making a link,
  // which fails because the name exists.
  std::optional<bool> taken = testing::AsNobody([&] {
    return unlink(name.c_str()) == 0 ||
           symlink(victim.c_str(), name.c_str()) == 0;
  });
  EXPECT_EQ(taken, false);

  fs::remove(name);
  fs::create_symlink(victim, name);
  // lchown changes the link and not its target, so the link looks as if the other user had made
  // it. Create then runs as root, whom the victim's permissions would not stop.
  ASSERT_EQ(lchown(name.c_str(), testing::kNobody, testing::kNoGroup), 0);
  EXPECT_EQ(Create(name, "overwritten"), dos_error::kAccessDenied);
  EXPECT_EQ(ReadFile(victim), "precious");
}

TEST_F(PosixTextFilesTest, FailedWritesAreReportedAtClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full can be opened but refuses writes for lack of space. These few bytes stay in the
  // stream writer's buffer, so Write() succeeds and the error appears when Close() flushes them.
  EXPECT_EQ(Create("/dev/full", "line\r\n"), dos_error::kWriteFault);
  EXPECT_EQ(Create("/dev/null", "line\r\n"), dos_error::kNone);
}

}  // namespace
}  // namespace brisquel
