/*
 * Checks the DOS path functions and PosixFileSystem against real files, mostly through a drive D:
 * rooted in a scratch directory. Paths go in with DOS separators and often in the wrong case,
 * while the expected results carry the spelling on the disk, so a lookup that only passes its
 * input through fails. The tree is built anew for each test, because some tests delete, rename or
 * lock files in it. Where a test needs extended attributes or permissions that bind the user, it
 * probes the host first and skips when they are missing. The last two tests use their own drive
 * maps, for a place on no drive and for one that two drives cover.
 */
#include "host/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>

#include "host/posix/dos_paths.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::WriteFile;

// A drive D: rooted in a scratch directory holding:
//   Docs/Report.TXT   Docs/Old/   notes.txt   .profile
class DosPathsTest : public ::testing::Test {
 protected:
  DosPathsTest() {
    WriteFile(scratch_ / "Docs/Report.TXT", "report");
    fs::create_directories(scratch_ / "Docs/Old");
    WriteFile(scratch_ / "notes.txt", "notes");
    WriteFile(scratch_ / ".profile", "");
    drives_['D'] = root_;
  }

  ScratchDirectory scratch_;
  // Initialized from scratch_, so it must stay declared after it.
  std::string root_ = scratch_.path().string();
  DriveMap drives_ = DefaultDriveMap();
};

// The working directory is passed in as text, so these cases can start anywhere without moving the
// test process.
TEST_F(DosPathsTest, ResolvesDrivesSeparatorsAndCase) {
  const std::string docs = root_ + "/Docs";
  struct Case {
    std::string path;
    std::string cwd;
    std::string resolved;
  };
  // The least obvious case is the backslash in front of root_ without its first slash: /usr lies
  // on C:, whose root is /, so the text after the backslash is read from / and leads back to
  // root_. An unmapped drive and an empty path both give an empty result.
  const Case cases[] = {
      {"D:\\docs\\report.txt", "/", docs + "/Report.TXT"},
      {"d:/DOCS/REPORT.TXT", "/", docs + "/Report.TXT"},
      {"D:\\Docs\\Old\\", "/", docs + "/Old"},
      {"D:\\", "/", root_},
      // What does not exist keeps its spelling, and so does all after it.
      {"D:\\docs\\New.txt", "/", docs + "/New.txt"},
      {"D:\\missing\\report.txt", "/", root_ + "/missing/report.txt"},
      {"D:\\docs\\*.TXT", "/", docs + "/*.TXT"},
      // Dots work on the text and stop at the drive's root.
      {"D:\\docs\\.\\old\\..\\report.txt", "/", docs + "/Report.TXT"},
      {"D:\\..\\..\\notes.txt", "/", root_ + "/notes.txt"},
      // A drive without a directory starts from the working directory when
      // that lies on the drive.
      {"D:report.txt", docs, docs + "/Report.TXT"},
      {"D:notes.txt", "/tmp", root_ + "/notes.txt"},
      {"D:", docs, docs},
      // A leading backslash is the root of the working directory's drive.
      {"\\notes.txt", docs + "/Old", root_ + "/notes.txt"},
      {"\\" + root_.substr(1) + "\\NOTES.txt", "/usr", root_ + "/notes.txt"},
      {"docs\\report.txt", root_, docs + "/Report.TXT"},
      {"..\\notes.txt", docs, root_ + "/notes.txt"},
      // Linux paths stand as they are, apart from the case lookup.
      {root_ + "/docs/report.txt", "/", docs + "/Report.TXT"},
      {"C:" + root_ + "/notes.txt", "/", root_ + "/notes.txt"},
      {"Q:\\notes.txt", "/", ""},
      {"", root_, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDosPath(c.path, drives_, c.cwd), c.resolved)
        << c.path << " from " << c.cwd;
  }
}

TEST_F(DosPathsTest, WritesDirectoriesInDriveFormKeepingTheirCase) {
  // D: lies inside C: and is written with a trailing slash, which must not matter. /mnt/data fits
  // both drives and goes to the deeper one; /mnt/database shares only its first letters with D:'s
  // root, not a whole directory name, and so stays on C:.
  DriveMap drives = {{'C', "/"}, {'D', "/mnt/data/"}};
  struct Case {
    std::string linux_path;
    std::string dos;
  };
  const Case cases[] = {
      {"/home/u/Work", "C:\\home\\u\\Work"},
      {"/", "C:\\"},
      {"/mnt/data", "D:\\"},
      {"/mnt/data/Letters/2024", "D:\\Letters\\2024"},
      {"/mnt/database", "C:\\mnt\\database"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToDosDirectory(c.linux_path, drives), c.dos) << c.linux_path;
  }
  // With no C: in the map nothing covers /srv/x, and the Linux path comes back unchanged.
  EXPECT_EQ(ToDosDirectory("/srv/x", {{'D', "/mnt/data"}}), "/srv/x");
}

// Moves the whole process into Docs for the length of a test. The base constructor has created
// Docs by then, and the old directory is saved before the move.
class WorkingDirectoryTest : public DosPathsTest {
 protected:
  WorkingDirectoryTest() : saved_(fs::current_path()) {
    fs::current_path(root_ + "/Docs");
  }
  // Runs before the base class's members are destroyed, so the process has left the scratch
  // directory by the time scratch_ goes.
  ~WorkingDirectoryTest() override { fs::current_path(saved_); }

  fs::path saved_;
};

// The file system must be built after the fixture has changed directory, since it reads the
// process's directory when it is constructed.
TEST_F(WorkingDirectoryTest, CurrentDirectoryAndRelativePathsFollowTheCwd) {
  PosixFileSystem files(drives_);
  EXPECT_EQ(files.CurrentDirectory(), "D:\\Docs");
  EXPECT_EQ(files.ResolvePath("report.txt"), root_ + "/Docs/Report.TXT");
  // Without D: the same place is written from C:, whose root is /, so the whole Linux path appears
  // with its slashes turned.
  std::string expected = "C:" + root_ + "/Docs";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(PosixFileSystem().CurrentDirectory(), expected);
}

// Stores exactly value.size() bytes, so a NUL inside the value is kept and none is added. False
// where the file system takes no user attributes.
bool SetDosAttribute(const std::string& path, std::string_view value) {
  return setxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(),
                  0) == 0;
}

TEST_F(DosPathsTest, AttributesComeFromTheModeTheNameAndTheExtendedAttribute) {
  PosixFileSystem files(drives_);
  std::string readonly = scratch_ / "readonly.txt";
  WriteFile(readonly, "");
  // The mode comes after the write: opening a 0444 file for writing fails for users other than
  // root.
  chmod(readonly.c_str(), 0444);
  EXPECT_EQ(files.GetAttributes("D:\\notes.txt"), 0);
  EXPECT_EQ(files.GetAttributes("D:\\DOCS"), dos_attr::kDirectory);
  EXPECT_EQ(files.GetAttributes("D:\\docs\\old"), dos_attr::kDirectory);
  EXPECT_EQ(files.GetAttributes("D:\\readonly.txt"), dos_attr::kReadOnly);
  EXPECT_EQ(files.GetAttributes("D:\\.profile"), dos_attr::kHidden);
  // A missing file, a missing directory and an unmapped drive all give -1, which stays distinct
  // from the 0 of a plain file.
  EXPECT_EQ(files.GetAttributes("D:\\missing.txt"), -1);
  EXPECT_EQ(files.GetAttributes("D:\\missing\\notes.txt"), -1);
  EXPECT_EQ(files.GetAttributes("Q:\\notes.txt"), -1);
}

TEST_F(DosPathsTest, ExtendedAttributeGivesHiddenSystemAndArchive) {
  PosixFileSystem files(drives_);
  std::string file = scratch_ / "notes.txt";
  if (!SetDosAttribute(file, std::string_view("0x20", 5))) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  struct Case {
    std::string value;
    int mode;
    int attributes;
  };
  // Newer writers follow the hex text and its NUL with a binary record.
  const std::string with_record("0x26\0\3\0\0\0\0\0\x26\0\0\0", 16);
  // The text is a hex sum of DOS bits: 0x22 is archive 0x20 plus hidden 0x02, and 0x26 adds system
  // 0x04. 0x31 also carries directory 0x10 and read-only 0x01, which are dropped, so only archive
  // is left. Text without usable hex digits counts as no attributes.
  const Case cases[] = {
      {std::string("0x20", 5), 0644, dos_attr::kArchive},
      {"0x22", 0644, dos_attr::kHidden | dos_attr::kArchive},
      {with_record, 0644,
       dos_attr::kHidden | dos_attr::kSystem | dos_attr::kArchive},
      // Read-only and directory follow the file itself, not the record.
      {"0x31", 0644, dos_attr::kArchive},
      {"0x20", 0444, dos_attr::kArchive | dos_attr::kReadOnly},
      {"junk", 0644, 0},
      {"0x", 0644, 0},
  };
  for (const Case& c : cases) {
    // Writable again first: only root sets attributes of a read-only file.
    chmod(file.c_str(), 0644);
    ASSERT_TRUE(SetDosAttribute(file, c.value));
    chmod(file.c_str(), static_cast<mode_t>(c.mode));
    EXPECT_EQ(files.GetAttributes("D:\\NOTES.TXT"), c.attributes) << c.value;
  }
}

TEST_F(DosPathsTest, ReadsWholeFilesAndReportsDosErrors) {
  PosixFileSystem files(drives_);
  LoadedFile file;
  // The limit is inclusive: "report" has 6 bytes and loads with a limit of 6.
  EXPECT_EQ(files.ReadWholeFile("D:\\DOCS\\REPORT.TXT", 6, &file),
            dos_error::kNone);
  EXPECT_EQ(file.bytes, "report");
  EXPECT_EQ(file.size, 6u);
  EXPECT_EQ(file.full_path, root_ + "/Docs/Report.TXT");

  // Over the limit: the size says why, no bytes.
  EXPECT_EQ(files.ReadWholeFile("D:\\docs\\report.txt", 5, &file),
            dos_error::kNone);
  // The call still returns kNone, so a caller has to compare size with its limit. The same
  // LoadedFile is used again to show that the bytes of the earlier read are cleared.
  EXPECT_EQ(file.size, 6u);
  EXPECT_EQ(file.bytes, "");

  // Only a missing last name is kFileNotFound. A missing directory, a plain file used as a
  // directory and an unmapped drive are all kPathNotFound.
  EXPECT_EQ(files.ReadWholeFile("D:\\docs\\none.txt", 100, &file),
            dos_error::kFileNotFound);
  EXPECT_EQ(files.ReadWholeFile("D:\\nodir\\none.txt", 100, &file),
            dos_error::kPathNotFound);
  EXPECT_EQ(files.ReadWholeFile("D:\\notes.txt\\x", 100, &file),
            dos_error::kPathNotFound);
  EXPECT_EQ(files.ReadWholeFile("Q:\\notes.txt", 100, &file),
            dos_error::kPathNotFound);
  EXPECT_EQ(files.ReadWholeFile("D:\\docs", 100, &file),
            dos_error::kAccessDenied);
}

// Opening a FIFO for reading normally blocks until a writer opens it, and none does here, so a
// plain blocking open would hang this test instead of failing it.
TEST_F(DosPathsTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  std::string fifo = scratch_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LoadedFile file;
  EXPECT_EQ(PosixFileSystem(drives_).ReadWholeFile("D:\\pipe", 100, &file),
            dos_error::kAccessDenied);
}

TEST_F(DosPathsTest, AFileWithoutReadPermissionIsAccessDenied) {
  std::string secret = scratch_ / "secret.txt";
  WriteFile(secret, "x");
  chmod(secret.c_str(), 0200);
  // Root may read a file whatever its mode, so the refusal cannot be seen there.
  if (access(secret.c_str(), R_OK) == 0) {
    GTEST_SKIP() << "permissions do not bind this user";
  }
  LoadedFile file;
  EXPECT_EQ(PosixFileSystem(drives_).ReadWholeFile(secret, 100, &file),
            dos_error::kAccessDenied);
}

TEST_F(DosPathsTest, DeletesWritableRegularFilesFoundWithoutRegardToCase) {
  PosixFileSystem files(drives_);
  EXPECT_TRUE(files.DeleteFile("D:\\NOTES.TXT"));
  EXPECT_FALSE(fs::exists(scratch_ / "notes.txt"));
  EXPECT_FALSE(files.DeleteFile("D:\\notes.txt"));
  EXPECT_FALSE(files.DeleteFile("D:\\Docs"));
  EXPECT_TRUE(fs::exists(scratch_ / "Docs"));
  // Read-only stays read-only for root as well; a FIFO is no file to delete.
  std::string locked = scratch_ / "locked.txt";
  WriteFile(locked, "");
  // Linux asks for write permission on the directory, not on the file, when a name is removed. The
  // refusal therefore has to come from a check of the file's mode.
  chmod(locked.c_str(), 0444);
  EXPECT_FALSE(files.DeleteFile("D:\\locked.txt"));
  EXPECT_TRUE(fs::exists(locked));
  ASSERT_EQ(mkfifo((scratch_ / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(files.DeleteFile("D:\\pipe"));
  EXPECT_TRUE(fs::exists(scratch_ / "pipe"));
}

TEST_F(DosPathsTest, RenamesNeverReplaceAFileInAnyCase) {
  PosixFileSystem files(drives_);
  WriteFile(scratch_ / "other.txt", "other");
  struct Case {
    std::string from;
    std::string to;
    int result;
  };
  // The cases share one tree and their order matters. The failing ones come first and leave
  // notes.txt in place; then it becomes Notes.TXT, and the last case finds it as NOTES.TXT and
  // moves it. OTHER.TXT clashes through the lookup without regard to case, even where the file
  // system itself sees two different names. A target in a missing directory gives kFileNotFound,
  // not kPathNotFound.
  const Case cases[] = {
      {"D:\\NOTES.TXT", "D:\\other.txt", dos_error::kFileExists},
      {"D:\\NOTES.TXT", "D:\\OTHER.TXT", dos_error::kFileExists},
      {"D:\\notes.txt", "D:\\notes.txt", dos_error::kFileExists},
      {"D:\\none.txt", "D:\\new.txt", dos_error::kFileNotFound},
      {"D:\\notes.txt", "D:\\nodir\\new.txt", dos_error::kFileNotFound},
      {"D:\\notes.txt", "D:\\Docs\\", dos_error::kAccessDenied},
      // Only the case changes: the same file, so no clash.
      {"D:\\notes.txt", "D:\\Notes.TXT", dos_error::kNone},
      {"D:\\NOTES.TXT", "D:\\docs\\Moved.txt", dos_error::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.RenameFile(c.from, c.to), c.result)
        << c.from << " to " << c.to;
  }
  EXPECT_EQ(testing::ReadFile(scratch_ / "other.txt"), "other");
  EXPECT_EQ(testing::ReadFile(scratch_ / "Docs/Moved.txt"), "notes");
}

TEST(PosixFileSystemTest, APlaceOnNoDriveIsCurrentByItsLinuxPath) {
  testing::ScratchDirectory scratch;
  fs::create_directories(scratch.path() / "d" / "Sub");
  fs::create_directories(scratch.path() / "elsewhere");
  const std::string d = scratch / "d";
  const std::string elsewhere = scratch / "elsewhere";
  // The start lies outside D:, the only drive, so there is no current drive at first.
  PosixFileSystem files(DriveMap{{'D', d}}, elsewhere);
  EXPECT_EQ(files.CurrentDirectory(), elsewhere);
  EXPECT_EQ(files.ResolvePath("x.txt"), elsewhere + "/x.txt");
  // D: has not been visited yet, so its current directory is its root and "D:sub" means D:\Sub.
  EXPECT_EQ(files.FullPath("D:sub"), "D:\\Sub");
  EXPECT_FALSE(files.SelectDrive('C'));
  ASSERT_TRUE(files.SelectDrive('d'));
  EXPECT_EQ(files.CurrentDirectory(), "D:\\");
  EXPECT_EQ(files.FullPath("sub"), "D:\\Sub");
  // A Linux path off all drives takes over from D: as the current place.
  ASSERT_EQ(files.ChangeDirectory(elsewhere), dos_error::kNone);
  EXPECT_EQ(files.CurrentDirectory(), elsewhere);
  EXPECT_EQ(files.ChangeDirectory(elsewhere + "/none"),
            dos_error::kPathNotFound);
  // The directory is empty and rmdir would remove it; it is refused because it is current here.
  EXPECT_EQ(files.RemoveDirectory(elsewhere), dos_error::kCurrentDirectory);
}

TEST(PosixFileSystemTest, ADeeperDriveDoesNotTakeOverTheCurrentOne) {
  testing::ScratchDirectory scratch;
  fs::create_directories(scratch.path() / "data" / "x");
  const std::string root = scratch.path().string();
  PosixFileSystem files(DriveMap{{'C', root}, {'D', root + "/data"}}, root);
  // This place is both C:\data\x and D:\x. A relative path stays on the drive it started from,
  // although D: has the deeper root.
  ASSERT_EQ(files.ChangeDirectory("data\\x"), dos_error::kNone);
  EXPECT_EQ(files.CurrentDirectory(), "C:\\data\\x");
  ASSERT_EQ(files.ChangeDirectory(".."), dos_error::kNone);
  EXPECT_EQ(files.CurrentDirectory(), "C:\\data");
  // Naming another drive moves only that drive's own current directory; C: stays current, and "D:"
  // alone then shows the new place.
  ASSERT_EQ(files.ChangeDirectory("D:\\x"), dos_error::kNone);
  EXPECT_EQ(files.CurrentDirectory(), "C:\\data");
  EXPECT_EQ(files.FullPath("D:"), "D:\\x");
}

}  // namespace
}  // namespace brisquel
