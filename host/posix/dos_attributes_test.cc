/*
 * Checks DOS attributes against a real file in a scratch directory, comparing what the write call
 * leaves in the permission bits and in `user.DOSATTRIB` with what the read call reports. The
 * fixture makes a fresh file for each test and probes for extended attribute support, which only
 * the hex text test depends on.
 */
#include "host/posix/dos_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "host/file_system.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ScratchDirectory;
using testing::WriteFile;

class DosAttributesTest : public ::testing::Test {
 protected:
  DosAttributesTest() {
    WriteFile(file_, "x");
    // The size 4 counts the terminating NUL. The probe is removed again so that each test starts
    // without a stored value.
    xattrs_ = setxattr(file_.c_str(), "user.DOSATTRIB", "0x0", 4, 0) == 0;
    removexattr(file_.c_str(), "user.DOSATTRIB");
  }
  mode_t Mode() {
    struct stat info;
    stat(file_.c_str(), &info);
    return info.st_mode & 07777;
  }
  std::string Stored() {
    char value[64];
    ssize_t length =
        getxattr(file_.c_str(), "user.DOSATTRIB", value, sizeof value);
    // The length includes a stored NUL, so expected values are built with an explicit size. Any
    // failure of getxattr reads as "(none)".
    return length < 0 ? "(none)" : std::string(value, length);
  }

  ScratchDirectory scratch_;
  // Must stay below `scratch_`: members are initialized in declaration order, and this one uses
  // it.
  std::string file_ = scratch_ / "file.txt";
  bool xattrs_ = false;
};

TEST_F(DosAttributesTest, ReadOnlyIsTheWritePermissionAndNothingElse) {
  chmod(file_.c_str(), 0775);
  ASSERT_EQ(WriteDosAttributes(file_, dos_attr::kReadOnly), dos_error::kNone);
  EXPECT_EQ(Mode(), 0555u);  // every write bit gone, execute bits kept
  EXPECT_EQ(ReadDosAttributes(file_), dos_attr::kReadOnly);
  ASSERT_EQ(WriteDosAttributes(file_, 0), dos_error::kNone);
  EXPECT_EQ(Mode(), 0755u);  // only the owner's write comes back
  // Owner write is already set here, so clearing read-only must change nothing.
  chmod(file_.c_str(), 0660);
  ASSERT_EQ(WriteDosAttributes(file_, 0), dos_error::kNone);
  EXPECT_EQ(Mode(), 0660u);
}

TEST_F(DosAttributesTest, OtherBitsLiveInTheExtendedAttributeAsHexText) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(WriteDosAttributes(file_, dos_attr::kHidden | dos_attr::kArchive),
            dos_error::kNone);
  EXPECT_EQ(Stored(), std::string("0x22", 5));
  EXPECT_EQ(ReadDosAttributes(file_), dos_attr::kHidden | dos_attr::kArchive);
  // Directory and volume bits cannot be set; bits of other writers stay.
  setxattr(file_.c_str(), "user.DOSATTRIB", "0x124", 6, 0);
  // 0x124 is 0x100 + 0x20 + 0x04: archive (0x20) is cleared, system (0x04) stays and the unknown
  // 0x100 survives, giving 0x104.
  ASSERT_EQ(WriteDosAttributes(file_, dos_attr::kSystem | dos_attr::kDirectory |
                                          dos_attr::kVolume),
            dos_error::kNone);
  EXPECT_EQ(Stored(), std::string("0x104", 6));
  // The foreign 0x100 is kept in storage but not reported.
  EXPECT_EQ(ReadDosAttributes(file_), dos_attr::kSystem);
  setxattr(file_.c_str(), "user.DOSATTRIB", "0x22", 5, 0);
  ASSERT_EQ(WriteDosAttributes(file_, 0), dos_error::kNone);
  // With no bits left the attribute is removed, not stored as zero.
  EXPECT_EQ(Stored(), "(none)");
}

TEST_F(DosAttributesTest, ADotNameStaysHiddenAndAMissingFileIsAnError) {
  std::string dot = scratch_ / ".config";
  WriteFile(dot, "");
  ASSERT_EQ(WriteDosAttributes(dot, 0), dos_error::kNone);
  // Hidden comes from the leading dot, although 0 was just written.
  EXPECT_EQ(ReadDosAttributes(dot), dos_attr::kHidden);
  EXPECT_EQ(WriteDosAttributes(scratch_ / "none", 0), dos_error::kFileNotFound);
  EXPECT_EQ(ReadDosAttributes(scratch_ / "none"), -1);
}

}  // namespace
}  // namespace brisquel
