#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/posix/posix_file_system.h"
#include "host/posix/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

class PosixTextFilesTest : public ::testing::Test {
 protected:
  std::string ReadAll(const std::string& path) {
    std::unique_ptr<TextFileReader> reader;
    EXPECT_EQ(files_.OpenTextFile(path, &reader), dos_error::kNone) << path;
    if (!reader) return "<not opened>";
    std::string bytes;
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
  chmod(path.c_str(), 0444);
  EXPECT_EQ(Create("ro.txt", "lost"), dos_error::kAccessDenied);
  EXPECT_EQ(ReadFile(path), "keep");
}

TEST_F(PosixTextFilesTest, FailedWritesAreReportedAtClose) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(Create("/dev/full", "line\r\n"), dos_error::kWriteFault);
  EXPECT_EQ(Create("/dev/null", "line\r\n"), dos_error::kNone);
}

}  // namespace
}  // namespace brisquel
