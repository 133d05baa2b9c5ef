/*
 * Runs the wildcard and attribute rules of host/dos_wildcard.h through tables of cases. Each row
 * is independent, and a mismatch is reported with its inputs while the remaining rows still run.
 */
#include "host/dos_wildcard.h"

#include <gtest/gtest.h>

#include "host/file_system.h"

namespace brisquel {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosWildcardMatchTest, Table) {
  const WildcardCase cases[] = {
      // Plain names, without regard to case (Latin letters beyond ASCII too).
      {"README.TXT", "readme.txt", true},
      {"README.TXT", "README.TX", false},
      {"README.TXT", "README.TXT.BAK", false},
      {"ÄRGER.TXT", "ärger.txt", true},
      // Stars.
      {"*.*", "REPORT.TXT", true},
      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},
      {"*", "REPORT.TXT", true},
      {"*.TXT", "a.b.txt", true},
      {"*.TXT", "REPORT.DOC", false},
      {"*.TXT", "TXT", false},
      {"REP*.*", "REPORT.TXT", true},
      {"REP*", "REP", true},
      {"*RT.TXT", "REPORT.TXT", true},
      {"archive.*", "archive.tar.gz", true},
      {"*.", "README", true},
      {"*.", "REPORT.TXT", false},
      {"README.*", "README", true},
      // Question marks: one character, or nothing at a dot or the end.
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"FILE??.TXT", "FILE.TXT", true},
      {"FILE??.TXT", "FILE1.TXT", true},
      {"FILE??.TXT", "FILE123.TXT", false},
      {"A?B", "AB", false},
      {"A?B", "A.B", false},
      {"REPORT.???", "REPORT", true},
      {"REPORT.???", "REPORT.TX", true},
      {"REPORT.???", "REPORT.TEXT", false},
      {"????????.???", "LONGNAME.EXT", true},
      {"?????.TXT", "ÉCOLE.TXT", true},  // whole characters, not bytes
      {"??.TXT", "ÉCOLE.TXT", false},
      // Nothing.
      {"", "", true},
      {"", "A", false},
      {"A", "", false},
  };
  for (const WildcardCase& c : cases) {
    // EXPECT_EQ does not stop the test, so one run shows all the failing rows.
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
  }
}

TEST(DosAttributesMatchTest, MaskZeroFindsPlainFilesOnly) {
  struct Case {
    int attributes;
    int mask;
    bool found;
  };
  // The first five rows use mask 0, where read-only and archive bits never exclude an entry but a
  // system bit does, even beside archive. The others set mask bits: each hidden, system or
  // directory bit an entry has must be in the mask, so hidden plus system is not found with hidden
  // alone.
  const Case cases[] = {
      {0, 0, true},
      {dos_attr::kReadOnly | dos_attr::kArchive, 0, true},
      {dos_attr::kHidden, 0, false},
      {dos_attr::kSystem | dos_attr::kArchive, 0, false},
      {dos_attr::kDirectory, 0, false},
      {dos_attr::kHidden, dos_attr::kHidden, true},
      {dos_attr::kHidden | dos_attr::kSystem, dos_attr::kHidden, false},
      {dos_attr::kDirectory, dos_attr::kDirectory, true},
  };
  for (const Case& c : cases) {
    // Both values print in decimal, so a directory's 0x10 appears as 16.
    EXPECT_EQ(DosAttributesMatch(c.attributes, c.mask), c.found)
        << "attributes " << c.attributes << " mask " << c.mask;
  }
}

}  // namespace
}  // namespace brisquel
