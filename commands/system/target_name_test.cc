#include "commands/system/target_name.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

TEST(MakeTargetNameTest, FollowsThePatternPartByPart) {
  struct Case {
    const char* found;
    const char* pattern;
    const char* target;
  };
  const Case cases[] = {
      // The 8.3 results.
      {"REPORT.TXT", "*.BAK", "REPORT.BAK"},
      {"ABCDEF.DOC", "???.TXT", "ABC.TXT"},
      {"REPORT.TXT", "*.*", "REPORT.TXT"},
      {"README", "*.BAK", "README"},
      {"REPORT.TXT", "", "REPORT.TXT"},
      {"REPORT.TXT", "NEW.TXT", "NEW.TXT"},
      {"REPORT.TXT", "NEW", "NEW"},
      {"REPORT.TXT", "*", "REPORT"},
      {"REPORT.TXT", "X*Y.DOC", "XEPORT.DOC"},
      // A name that ends under a wildcard ends the result there; one that
      // ends under a literal does not.
      {"README", "???.BAK", "REA.BAK"},
      {"AB", "????.TXT", "AB"},
      {"AB", "??X.TXT", "ABX.TXT"},
      {"AB.C", "????.TXT", "AB.TXT"},
      {"AB.C", "*.??X", "AB.C"},
      {"AB.CDE", "*.?", "AB.C"},
      // No trailing dot for an empty extension.
      {"REPORT.TXT", "*.", "REPORT"},
      // Long names: no 8-character limit, the last dot splits, case is kept.
      {"Quarterly report.txt", "*.bak", "Quarterly report.bak"},
      {"archive.tar.gz", "*.*", "archive.tar.gz"},
      {"archive.tar.gz", "*.zip", "archive.tar.zip"},
      {"ABCDEFGHIJ", "*.BAK", "ABCDEFGHIJ"},
      {"notes.txt", "*.OLD", "notes.OLD"},
      // ? takes whole characters.
      {"\xC3\xA9t\xC3\xA9.txt", "??.md", "\xC3\xA9t.md"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeTargetName(c.found, c.pattern), c.target)
        << c.found << " with " << c.pattern;
  }
}

}  // namespace
}  // namespace brisquel
