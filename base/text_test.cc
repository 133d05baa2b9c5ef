#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace brisquel {
namespace {

TEST(CutUtf8Test, NeverEndsInsideACharacter) {
  struct Case {
    std::string text;
    size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"abc", 10, "abc"},
      {"ab\xC3\xA9", 3, "ab"},  // é cut in half
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
      {"a\xE2\x82\xAC", 3, "a"},       // € (3 bytes)
      {"a\xF0\x9F\x98\x80z", 4, "a"},  // 4-byte character
      {"a\xF0\x9F\x98\x80z", 5, "a\xF0\x9F\x98\x80"},
      {"a\x80\x80\x80", 2, "a\x80"},  // stray bytes count one each
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutUtf8(c.text, c.max), c.expected) << c.text << " " << c.max;
  }
}

TEST(IsValidUtf8Test, RejectsIllFormedSequences) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  for (const char* bad :
       {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xFF", "a\xC3(b"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

TEST(Windows1252Test, MapsTheHighHalfAndItsHoles) {
  EXPECT_EQ(Windows1252ToUtf8("abc"), "abc");
  EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC");  // €
  EXPECT_EQ(Windows1252ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Windows1252ToUtf8("\x9F"), "\xC5\xB8");  // Ÿ
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");  // undefined: C1
  EXPECT_EQ(Windows1252ToUtf8("\xFF"), "\xC3\xBF");  // ÿ
}

TEST(Utf8CharsTest, CountsAndOffsetsAreInCharacters) {
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC"
      "b";  // a é € b
  EXPECT_EQ(CountUtf8Chars(text), 4u);
  EXPECT_EQ(Utf8Offset(text, 0), 0u);
  EXPECT_EQ(Utf8Offset(text, 2), 3u);
  EXPECT_EQ(Utf8Offset(text, 3), 6u);
  EXPECT_EQ(Utf8Offset(text, 9), text.size());
  EXPECT_EQ(CountUtf8Chars("\xC3"), 1u);  // a broken byte is one character
}

TEST(CaseMappingTest, FollowsUnicodeForTheLatinRanges) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  // Pairs that map both ways.
  const Case pairs[] = {
      {"hello, world 42", "HELLO, WORLD 42"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},                // été
      {"\xC3\xBF", "\xC5\xB8"},                                  // ÿ Ÿ
      {"\xC5\x93\xC5\xA1\xC5\xBE", "\xC5\x92\xC5\xA0\xC5\xBD"},  // œšž
      {"\xC4\xBA\xC5\x88", "\xC4\xB9\xC5\x87"},  // ĺň (odd pairs)
      {"\xCE\xB1\xCF\x89", "\xCE\x91\xCE\xA9"},  // αω
      {"\xD0\xB6\xD1\x91", "\xD0\x96\xD0\x81"},  // жё
  };
  for (const Case& c : pairs) {
    EXPECT_EQ(Utf8Upper(c.lower), c.upper) << c.lower;
    EXPECT_EQ(Utf8Lower(c.upper), c.lower) << c.upper;
  }
  EXPECT_EQ(Utf8Upper("stra\xC3\x9F"
                      "e"),
            "STRA\xC3\x9F"
            "E");                                                // ß stays
  EXPECT_EQ(Utf8Upper("\xC4\xB1"), "I");                         // ı
  EXPECT_EQ(Utf8Lower("\xC4\xB0"), "i");                         // İ
  EXPECT_EQ(Utf8Upper("\xC3\x97\xC3\xB7"), "\xC3\x97\xC3\xB7");  // × ÷
  EXPECT_EQ(Utf8Upper("a\xFF"
                      "b"),
            "A\xFF"
            "B");  // broken bytes kept
}

TEST(IgnoreCaseTest, ComparesOnTheCaseMapping) {
  EXPECT_TRUE(EqualsIgnoreCase("Notepad", "NOTEPAD"));
  EXPECT_TRUE(EqualsIgnoreCase("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("Note", "Notepad"));
  EXPECT_FALSE(EqualsIgnoreCase("Notepad", "Note"));

  EXPECT_TRUE(StartsWithIgnoreCase("Notepad - x.txt", "notEPAD"));
  EXPECT_TRUE(StartsWithIgnoreCase("anything", ""));
  EXPECT_TRUE(
      StartsWithIgnoreCase("\xC3\x89"
                           "cran",
                           "\xC3\xA9"));
  EXPECT_TRUE(StartsWithIgnoreCase("\xC2\xB5m", "\xCE\x9C"));  // µ ~ Μ
  EXPECT_FALSE(StartsWithIgnoreCase("Note", "Notepad"));
  // Letters outside ASCII never stand in for ASCII ones, so a keyword
  // always matches exactly its own bytes.
  EXPECT_FALSE(
      StartsWithIgnoreCase("\xC4\xB1"
                           "f",
                           "IF"));  // ıf
  EXPECT_FALSE(
      StartsWithIgnoreCase("\xC4\xB0"
                           "f",
                           "if"));  // İf
  EXPECT_FALSE(
      StartsWithIgnoreCase("\xC5\xBF"
                           "et",
                           "SET"));  // ſet
  EXPECT_FALSE(StartsWithIgnoreCase("\xC3", "\xC3\xA9"));
}

// Names found again without regard to case rely on the key meaning what
// EqualsIgnoreCase means.
TEST(TextTest, FoldCaseKeysAgreeWithEqualsIgnoreCase) {
  const std::pair<std::string, std::string> pairs[] = {
      {"Report.TXT", "REPORT.txt"},
      {"\xC3\x84rger", "\xC3\xA4rger"},          // Ärger, ärger
      {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},  // ΣΟ, σο
      {"\xCE\xA3", "\xCF\x82"},                  // Σ, ς
      {"stra\xC3\x9F"
       "e",
       "STRASSE"},        // straße
      {"\xC4\xB1", "I"},  // ı
      {"\xC3x", "\xC3X"},
      {"\xC3x", "\xC4x"},
      {"a", "ab"},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(FoldCaseKey(a) == FoldCaseKey(b), EqualsIgnoreCase(a, b))
        << a << " / " << b;
  }
}

}  // namespace
}  // namespace brisquel
