/*
 * Pins the name rule, the decoding and the load itself to fixed results. The first two are called
 * directly with literals. The load runs through a fixture that writes real files into a scratch
 * directory, reads them into a source that starts out holding "previous", and records dialogs
 * instead of showing them. A test can therefore check both sides of an outcome: the text in the
 * source and the messages recorded.
 */
#include "shell/console/script_load.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/text.h"
#include "host/posix/posix_file_system.h"
#include "interp/script_source.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

TEST(ScriptFileNameTest, AppendsBsqOnlyWithoutADotInTheLastFiveCharacters) {
  // SCRIPT.TEXT and SCRIPT.TEXTS mark the boundary: the last five characters are ".TEXT" in one
  // and "TEXTS" in the other, so only the second gets the suffix.
  const std::pair<std::string, std::string> cases[] = {
      {"TEST", "TEST.BSQ"},
      {"test", "test.BSQ"},
      {"TEST.TXT", "TEST.TXT"},
      {"SCRIPT.TEXT", "SCRIPT.TEXT"},
      {"SCRIPT.TEXTS", "SCRIPT.TEXTS.BSQ"},
      // The dot of a directory counts when it is among the last five.
      {"C:\\A.B\\X", "C:\\A.B\\X"},
      {"dir.d/abcdef", "dir.d/abcdef.BSQ"},
      {"x", "x.BSQ"},
      {".", "."},
      {"", ".BSQ"},
      // Characters, not bytes: "ééé" is six bytes but three characters.
      {"x.\u00e9\u00e9\u00e9", "x.\u00e9\u00e9\u00e9"},
      {"x.\u00e9\u00e9\u00e9\u00e9\u00e9",
       "x.\u00e9\u00e9\u00e9\u00e9\u00e9.BSQ"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ScriptFileName(name), expected) << "name: " << name;
  }
}

TEST(DecodeScriptTextTest, KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  EXPECT_EQ(DecodeScriptText("caf\xC3\xA9 \xE2\x82\xAC"), "caf\u00e9 \u20ac");
  // The same text in Windows-1252. E9 followed by a space is not a valid UTF-8 sequence, so the
  // whole input falls back to the single-byte reading, where 80 is the euro sign.
  EXPECT_EQ(DecodeScriptText("caf\xE9 \x80"), "caf\u00e9 \u20ac");
  // A byte-order mark would otherwise turn line 1 into an unknown command.
  EXPECT_EQ(DecodeScriptText("\xEF\xBB\xBF"
                             "Beep"),
            "Beep");
  EXPECT_EQ(DecodeScriptText(""), "");
}

// Loads from real files in a temporary directory, so the DOS error numbers
// and the case-insensitive lookup are those a user meets.
class LoadCommandLineScriptTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body. With an empty dir_, Write would put its files into
  // the working directory.
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  // Binary mode keeps "\r\n" and single high bytes as given. The stream is a temporary that closes
  // at the end of its statement, so the file is complete when the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  bool Load(const std::string& name) {
    return LoadCommandLineScript(name, files_, dialogs_, source_);
  }
  std::string OnlyMessage() {
    // EXPECT does not stop the function, hence the separate test for an empty list before element
    // 0 is read.
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    if (dialogs_.shown.empty()) return {};
    EXPECT_EQ(dialogs_.shown[0].caption, "Brisquel");
    EXPECT_EQ(dialogs_.shown[0].style, mb::kOk);
    return dialogs_.shown[0].text;
  }

  // Must stay ahead of dir_, whose initialiser asks it for the path.
  testing::ScratchDirectory scratch_;
  fs::path dir_ = scratch_.path();
  PosixFileSystem files_;
  testing::RecordingDialogs dialogs_;
  MemoryScriptSource source_{"previous"};
};

TEST_F(LoadCommandLineScriptTest, LoadsLinesAndNamesTheDocumentInCapitals) {
  std::string path = Write("job.bsq", "; first\r\nBeep\r\n:End");
  ASSERT_TRUE(Load(path));
  EXPECT_TRUE(dialogs_.shown.empty());
  ASSERT_EQ(source_.LineCount(), 3);
  EXPECT_EQ(source_.Line(0), "; first");
  EXPECT_EQ(source_.Line(2), ":End");
  EXPECT_EQ(source_.DocumentName(), Utf8Upper(path));
}

TEST_F(LoadCommandLineScriptTest, FindsANameWrittenInOtherCase) {
  Write("job.bsq", "Beep\n");
  std::string name = (dir_ / "JOB.BSQ").string();
  ASSERT_TRUE(Load(name));
  EXPECT_EQ(source_.Line(0), "Beep");
}

TEST_F(LoadCommandLineScriptTest, ReadsWindows1252Scripts) {
  // The literal is split before the "e" because a hex escape takes in every hex digit that follows
  // it.
  ASSERT_TRUE(Load(Write("old.bsq",
                         "$A = \"Gr\xFC\xDF"
                         "e\"\r\n")));
  EXPECT_EQ(source_.Line(0), "$A = \"Gr\u00fc\u00dfe\"");
}

TEST_F(LoadCommandLineScriptTest, AcceptsTheLimitAndRefusesOneByteMore) {
  ASSERT_TRUE(Load(Write("limit.bsq", std::string(32767, ';'))));
  std::string big = Write("big.bsq", std::string(32768, ';'));
  EXPECT_FALSE(Load(big));
  EXPECT_EQ(OnlyMessage(), "Not enough memory to load " + big + ".\n" + big +
                               " exceeds 32767 bytes.");
  // The text of the earlier load at the limit is still there, so the refused file replaced
  // nothing.
  EXPECT_EQ(source_.Line(0), std::string(32767, ';'));
}

TEST_F(LoadCommandLineScriptTest, ReportsOpenFailuresWithTheDosErrorNumber) {
  fs::create_directory(dir_ / "folder.bsq");
  // DOS error 2 is a missing file, 3 a missing directory on the way to it, and 5 denied access,
  // here for a directory opened as a file.
  const std::pair<std::string, int> cases[] = {
      {(dir_ / "missing.bsq").string(), 2},
      {(dir_ / "nodir" / "x.bsq").string(), 3},
      {(dir_ / "folder.bsq").string(), 5},
  };
  for (const auto& [name, error] : cases) {
    // The recorder is shared by the three cases, and OnlyMessage expects exactly one entry.
    dialogs_.shown.clear();
    EXPECT_FALSE(Load(name));
    EXPECT_EQ(OnlyMessage(),
              "Error " + std::to_string(error) + " opening " + name + ".");
    EXPECT_EQ(source_.Line(0), "previous") << "a failed load keeps the text";
  }
}

}  // namespace
}  // namespace brisquel
