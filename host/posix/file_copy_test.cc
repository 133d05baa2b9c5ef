/*
 * Copies real files in a scratch directory and checks contents, permissions and error codes. Each
 * test runs once per copy method through the fixture's parameter, so the kernel path and the
 * buffer loop are held to the same results.
 */
#include "host/posix/file_copy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "host/file_system.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

// Bytes that differ from block to block, of a size that is no multiple of
// the buffer.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  return bytes;
}

class FileCopyTest : public ::testing::TestWithParam<CopyMethod> {
 protected:
  // Must stay ahead of the two paths: members are initialised in order of declaration, and both
  // are built from it.
  ScratchDirectory scratch_;
  std::string from_ = scratch_ / "from.bin";
  std::string to_ = scratch_ / "to.bin";
};

TEST_P(FileCopyTest, CopiesEveryByteIntoANewOrTruncatedFile) {
  // An empty file, less than one block, exactly one block, and three blocks with a remainder
  // (98427 bytes).
  for (size_t size :
       {size_t{0}, size_t{5}, kCopyBlockBytes, 3 * kCopyBlockBytes + 123}) {
    const std::string bytes = Pattern(size);
    WriteFile(from_, bytes);
    // The old target is longer than any source here, so a missing truncation would leave a tail of
    // 'o'.
    WriteFile(to_, std::string(4 * kCopyBlockBytes, 'o'));
    EXPECT_EQ(CopyRegularFile(from_, to_, GetParam()), dos_error::kNone);
    EXPECT_EQ(ReadFile(to_), bytes) << size;
  }
}

TEST_P(FileCopyTest, ANewCopyTakesTheSourcesPermissionsAndIsWritable) {
  WriteFile(from_, "#!/bin/sh\n");
  chmod(from_.c_str(), 0555);
  ASSERT_EQ(CopyRegularFile(from_, to_, GetParam()), dos_error::kNone);
  struct stat info;
  ASSERT_EQ(stat(to_.c_str(), &info), 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  mode_t mask = umask(0);
  umask(mask);
  // The source's 0555 plus the owner's write bit makes 0755, from which the process's mask is then
  // taken.
  EXPECT_EQ(info.st_mode & 0777, 0755u & ~mask);
}

TEST_P(FileCopyTest, RefusesTargetsItMustNotTouch) {
  WriteFile(from_, "source");
  std::string link = scratch_ / "link.bin";
  // A hard link has the same device and inode under another name, so comparing paths would not
  // reveal that source and target are one file.
  ASSERT_EQ(::link(from_.c_str(), link.c_str()), 0);
  std::string locked = scratch_ / "locked.bin";
  WriteFile(locked, "keep me");
  // An ordinary user is stopped by the open; root gets past it, and the check of the mode bits has
  // to refuse.
  chmod(locked.c_str(), 0444);
  std::string fifo = scratch_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(scratch_ / "dir");

  // The source itself, under its own name or another, and a read-only file
  // (also for root) stay as they were.
  EXPECT_EQ(CopyRegularFile(from_, from_, GetParam()),
            dos_error::kAccessDenied);
  EXPECT_EQ(CopyRegularFile(from_, link, GetParam()), dos_error::kAccessDenied);
  // Also shows that the refusal came before truncation, which would have emptied the source.
  EXPECT_EQ(ReadFile(from_), "source");
  EXPECT_EQ(CopyRegularFile(from_, locked, GetParam()),
            dos_error::kAccessDenied);
  EXPECT_EQ(ReadFile(locked), "keep me");
  // Neither a FIFO nor a directory is written to, nor read from.
  EXPECT_NE(CopyRegularFile(from_, fifo, GetParam()), dos_error::kNone);
  EXPECT_NE(CopyRegularFile(from_, scratch_ / "dir", GetParam()),
            dos_error::kNone);
  // The source is opened without blocking and refused by its type before the target is opened, so
  // `to_` must not appear.
  EXPECT_EQ(CopyRegularFile(fifo, to_, GetParam()), dos_error::kAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(to_));
  EXPECT_EQ(CopyRegularFile(scratch_ / "none", to_, GetParam()),
            dos_error::kFileNotFound);
  EXPECT_EQ(CopyRegularFile(from_, scratch_ / "nodir/x", GetParam()),
            dos_error::kFileNotFound);
}

// A file size limit makes the writes fail part-way, as a full disk would.
TEST_P(FileCopyTest, ATargetThatFailsPartWayIsRemoved) {
  WriteFile(from_, Pattern(4 * kCopyBlockBytes));
  WriteFile(to_, "old");
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Only the soft limit is lowered, which lets an unprivileged process raise it again afterwards.
  struct rlimit limit = old_limit;
  // The limit is 32868 bytes: the buffer loop writes one full block, then 100 bytes of the second,
  // and its next write fails.
  limit.rlim_cur = kCopyBlockBytes + 100;
  // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error
  // instead.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int result = CopyRegularFile(from_, to_, GetParam());
  // The limit applies to the whole process, so it is lifted before the checks run.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, dos_error::kWriteFault);
  // The old contents are not brought back: the target was truncated in place, and the partial copy
  // is deleted.
  EXPECT_FALSE(std::filesystem::exists(to_));
  EXPECT_EQ(ReadFile(from_).size(), 4 * kCopyBlockBytes);
}

INSTANTIATE_TEST_SUITE_P(Methods, FileCopyTest,
                         ::testing::Values(CopyMethod::kKernelFirst,
                                           CopyMethod::kBufferOnly),
                         [](const auto& test) {
                           // The returned word becomes the suffix of the test name, so a failure
                           // shows which method it concerns.
                           return test.param == CopyMethod::kKernelFirst
                                      ? std::string("Kernel")
                                      : std::string("Buffer");
                         });

}  // namespace
}  // namespace brisquel
