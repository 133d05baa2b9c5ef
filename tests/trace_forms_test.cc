// The trace and its documentation agree: every record of the stored traces
// and every record the documentation shows has a form of the reference's
// trace chapter, and the built-in desktop's own list, where it keeps one,
// names only forms of that chapter. (Records the test programs make are
// checked as they are made, tests/test_main.cc.)
#include "tests/trace_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace brisquel {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = BRISQUEL_SOURCE_DIR;

const TraceForms& Forms() {
  std::string error;
  const TraceForms& forms = DocumentedTraceForms(BRISQUEL_SOURCE_DIR, &error);
  EXPECT_EQ(error, "");
  return forms;
}

std::vector<std::string> LinesOf(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TraceFormsTest, TellDocumentedRecordsFromOthers) {
  struct Case {
    const char* record;
    bool documented;
  };
  const Case cases[] = {
      {"0: window show 257 hidden", true},
      {"12: window move 258 [-5,0,394,299]", true},
      {"3: window show 257 sideways", false},
      {"3: window wobble 258", false},
      {"2: key 259 down vk=0x41 scan=0x1E \"A\"", true},
      {"2: key 259 down vk=0x41", false},
      {"1: mouse move -110,+70 at 210,170", true},
      {"4: program start \"calc.exe\" show=1", true},
      {"4: program start \"calc.exe\" show=1 pid=4711", true},
      {"4: program start \"calc.exe\" failed", true},
      {"4: program start \"calc.exe\" failed: Permission denied", true},
      {"4: program failed \"calc.exe\"", false},
      {"5: dialog message caption=\"a \\\"b\\\"\" text=\"x\\ny\" "
       "buttons=Yes/No answer=No",
       true},
      {"7: dde exec \"org.x\" \"/\" \"Frob\" -> not sent: no method Frob",
       true},
      {"7: dde exec \"org.x\" \"/\" \"Frob\" -> maybe later", false},
      {"8: network connect \"F:\" \"\\\\\\\\S\\\\D\" password given -> "
       "\"share\"",
       true},
      {"8: network connect \"F:\" \"\\\\\\\\S\\\\D\" secret -> \"share\"",
       false},
      {"window show 257 hidden", false},
      {"x: window show 257 hidden", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Forms().Documented(c.record), c.documented) << c.record;
  }
}

// A long text stays one record: quoted texts are not matched character by
// character, so the clipboard's 128 KiB are no trouble.
TEST(TraceFormsTest, LongQuotedTextsAreDocumented) {
  std::string text(131070, 'x');
  EXPECT_TRUE(Forms().Documented("3: clipboard set \"" + text + "\""));
}

// Every expected trace of the tests (tests/scripts, tests/dbus/scripts …)
// holds only documented records.
TEST(TraceFormsTest, StoredTracesHoldOnlyDocumentedRecords) {
  int files = 0;
  for (const auto& entry :
       fs::recursive_directory_iterator(kSource / "tests")) {
    if (entry.path().extension() != ".trace") continue;
    ++files;
    int number = 0;
    for (const std::string& line : LinesOf(entry.path())) {
      ++number;
      EXPECT_TRUE(Forms().Documented(line))
          << fs::relative(entry.path(), kSource).string() << ":" << number
          << ": " << line;
    }
  }
  EXPECT_GT(files, 0);
}

// What the README, the fixture format and the reference show as records
// (in code spans and indented blocks) is documented too.
TEST(TraceFormsTest, RecordsShownInTheDocumentationAreDocumented) {
  std::vector<fs::path> documents = {kSource / "README.md",
                                     kSource / "host" / "sim" / "FIXTURE.md",
                                     kSource / "docs" / "files.md"};
  for (const auto& entry :
       fs::directory_iterator(kSource / "docs" / "reference")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  // "<line>: <family> …", a family being a word in small letters.
  const std::regex families("[a-z]+ ");
  const std::regex span("`([0-9]+: [^`]+)`");
  const std::regex indented("^    ([0-9]+: .+)$");
  int shown = 0;
  for (const fs::path& document : documents) {
    int number = 0;
    for (const std::string& line : LinesOf(document)) {
      ++number;
      std::vector<std::string> records;
      std::smatch match;
      if (std::regex_match(line, match, indented)) records.push_back(match[1]);
      for (auto it = std::sregex_iterator(line.begin(), line.end(), span);
           it != std::sregex_iterator(); ++it) {
        records.push_back((*it)[1]);
      }
      for (const std::string& record : records) {
        std::string what = record.substr(record.find(": ") + 2);
        if (!std::regex_search(what, families,
                               std::regex_constants::match_continuous)) {
          continue;
        }
        ++shown;
        EXPECT_TRUE(Forms().Documented(record))
            << fs::relative(document, kSource).string() << ":" << number << ": "
            << record;
      }
    }
  }
  EXPECT_GT(shown, 0);
}

// A record table in the fixture format's description may only repeat forms
// of the reference, written the same way.
TEST(TraceFormsTest, TheFixtureFormatNamesOnlyReferenceForms) {
  TraceForms fixture;
  std::string error;
  ASSERT_TRUE(fixture.Read(kSource / "host" / "sim" / "FIXTURE.md", &error))
      << error;
  const std::vector<std::string> reference = Forms().FormsOf("trace.md");
  ASSERT_FALSE(reference.empty());
  for (const std::string& form : fixture.FormsOf("FIXTURE.md")) {
    EXPECT_NE(std::find(reference.begin(), reference.end(), form),
              reference.end())
        << "host/sim/FIXTURE.md lists a record form that "
           "docs/reference/trace.md does not: "
        << form;
  }
}

}  // namespace
}  // namespace brisquel
