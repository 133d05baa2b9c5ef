/*
 * Exercises parsing, lookup, editing and the validity checks, comparing single values and whole
 * serialized texts. The lookup and editing tests share one Windows-style sample with two sections
 * whose names differ only in case, so they also show that the first one is used. The other tests
 * bring their own small texts.
 */
#include "host/posix/ini_document.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

// Written on Windows: CR LF lines, comments, odd spacing and case.
constexpr std::string_view kWinIni =
    "; profile of the desktop\r\n"
    "[Windows]\r\n"
    "Load = clock.exe  \r\n"
    "; speed of the pointer\r\n"
    "MouseSpeed=2\r\n"
    "\r\n"
    "[Desktop]\r\n"
    "Wallpaper=(None)\r\n"
    "\r\n"
    "[windows]\r\n"
    "MouseSpeed=9\r\n";

TEST(IniDocumentTest, FindsSectionsAndEntriesWithoutRegardToCase) {
  IniDocument document = IniDocument::Parse(kWinIni);
  struct Case {
    std::string_view section, key;
    std::optional<std::string> value;
  };
  // MouseSpeed exists under [Windows] but not under [Desktop], which shows that a search stays
  // within its section.
  const Case cases[] = {
      {"windows", "mousespeed", "2"},  // the first section of a name counts
      {"WINDOWS", "LOAD", "clock.exe"},
      {" Desktop ", " wallpaper ", "(None)"},
      {"desktop", "MouseSpeed", std::nullopt},
      {"Fonts", "Arial", std::nullopt},
      {"windows", "; speed of the pointer", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document.Get(c.section, c.key), c.value)
        << c.section << "/" << c.key;
  }
}

TEST(IniDocumentTest, ReadsLfLinesAndIgnoresEntriesOutsideSections) {
  // early=1 stands above the first header, so no section's range of lines covers it; "not an
  // entry" has no '=' and is skipped, and the search goes on to y.
  IniDocument document =
      IniDocument::Parse("early=1\n[a]\nx=1\nnot an entry\ny = two words \n");
  EXPECT_EQ(document.Get("a", "x"), "1");
  EXPECT_EQ(document.Get("a", "y"), "two words");
  EXPECT_EQ(document.Get("a", "early"), std::nullopt);
}

// Beep goes above the blank line before [Desktop], and the second [windows] section keeps its 9.
// The untouched Load line keeps its spaces, while [Ports] gets a blank line in front because the
// document's last line has text.
TEST(IniDocumentTest, EditsKeepCommentsOrderAndSpelling) {
  IniDocument document = IniDocument::Parse(kWinIni);
  document.Set("WINDOWS", "mousespeed", "1");   // existing entry
  document.Set("windows", "Beep", "yes");       // new entry in a section
  document.Set("Ports", "COM1", "9600,n,8,1");  // new section
  EXPECT_EQ(document.Serialize(),
            "; profile of the desktop\r\n"
            "[Windows]\r\n"
            "Load = clock.exe  \r\n"
            "; speed of the pointer\r\n"
            "MouseSpeed=1\r\n"
            "Beep=yes\r\n"
            "\r\n"
            "[Desktop]\r\n"
            "Wallpaper=(None)\r\n"
            "\r\n"
            "[windows]\r\n"
            "MouseSpeed=9\r\n"
            "\r\n"
            "[Ports]\r\n"
            "COM1=9600,n,8,1\r\n");
}

TEST(IniDocumentTest, BuildsANewFileAndReadsItBack) {
  IniDocument document = IniDocument::Parse("");
  // With no lines yet, the first header is written without a blank line in front.
  document.Set("windows", "MouseSpeed", "1");
  document.Set("windows", "Load", " notepad.exe ");
  EXPECT_EQ(document.Serialize(),
            "[windows]\r\nMouseSpeed=1\r\nLoad=notepad.exe\r\n");
  IniDocument again = IniDocument::Parse(document.Serialize());
  EXPECT_EQ(again.Get("Windows", "load"), "notepad.exe");
}

TEST(IniDocumentTest, KeepsByteOrderMarkAndReadsWindows1252Values) {
  IniDocument document =
      IniDocument::Parse("\xEF\xBB\xBF[a]\r\nname=Caf\xE9\r\n");
  // The byte E9 at the end of the value is not valid UTF-8, so it is read as Windows-1252 and
  // comes out as C3 A9. The stored line is not converted, so Serialize() still gives E9.
  EXPECT_EQ(document.Get("a", "name"), "Caf\xC3\xA9");
  document.Set("a", "other", "1");
  EXPECT_EQ(document.Serialize(),
            "\xEF\xBB\xBF[a]\r\nname=Caf\xE9\r\nother=1\r\n");
}

TEST(IniDocumentTest, RefusesTextsThatWouldChangeTheFilesStructure) {
  EXPECT_TRUE(IniDocument::IsValidSection("windows"));
  EXPECT_TRUE(IniDocument::IsValidKey("MouseSpeed"));
  EXPECT_TRUE(IniDocument::IsValidValue(""));
  EXPECT_TRUE(IniDocument::IsValidValue("a=b; [c]"));
  for (std::string_view section : {"", "  ", "a]b", "a\r\nb"}) {
    EXPECT_FALSE(IniDocument::IsValidSection(section)) << section;
  }
  for (std::string_view key : {"", "a=b", ";x", "[x]", "a\nb"}) {
    EXPECT_FALSE(IniDocument::IsValidKey(key)) << key;
  }
  // The last value needs its length of 3, because a view of the bare literal would hold only "a",
  // which is valid.
  for (std::string_view value :
       {std::string_view("1\r\n[other]"), std::string_view("a\nb"),
        std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(IniDocument::IsValidValue(value));
  }
}

}  // namespace
}  // namespace brisquel
