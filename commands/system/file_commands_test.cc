/*
 * Runs COPY, DEL, REN and SETATTR on real files below a host directory that the test machine
 * presents as DOS drives. The fixture fills C:\SRC with files that a *.TXT search should and
 * should not pick up, and the tests then compare directory listings, file contents, the file
 * counter and the current directories. Names are written in mixed case throughout, since the
 * commands must find them in either case while the host keeps the spelling. Tests that depend on
 * hidden or system files look at xattrs_ first.
 */
#include "commands/system/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/file_test_machine.h"

namespace brisquel {
namespace {

using List = std::vector<std::string>;
using testing::Arg;
using testing::Num;
using testing::Str;
using testing::Word;

// C:\SRC holds plain files in mixed case, a name without an extension, a
// read-only file, a dot file, a directory whose name matches *.TXT, and
// (where extended attributes work) a hidden and a system file.
class FileCommandTest : public ::testing::Test {
 protected:
  FileCommandTest() {
    t_.Write("c/SRC/a.txt", "alpha");
    t_.Write("c/SRC/b.TXT", "bravo");
    t_.Write("c/SRC/notes.doc", "notes");
    t_.Write("c/SRC/README", "readme");
    t_.Write("c/SRC/locked.txt", "locked");
    // Without write permission on the host, the file counts as read-only for the DOS layer; DEL
    // must leave it and COPY must still read it.
    chmod(t_.Path("c/SRC/locked.txt").c_str(), 0444);
    t_.Write("c/SRC/.dot.txt", "dot");
    t_.MakeDirectory("c/SRC/dir.txt");
    t_.MakeDirectory("c/DST");
    t_.Write("c/SRC/hidden.txt", "hidden");
    t_.Write("c/SRC/system.txt", "system");
    // By the bit values the SETATTR test expects, 0x22 is HIDDEN (2) plus ARCHIVE (32), and 0x4 is
    // SYSTEM.
    xattrs_ = t_.SetDosAttribute("c/SRC/hidden.txt", "0x22") &&
              t_.SetDosAttribute("c/SRC/system.txt", "0x4");
    // Where the attributes cannot be set, both files would be plain ones matching *.TXT and upset
    // the expected lists and counts, so they are taken away again.
    if (!xattrs_) {
      std::filesystem::remove(t_.Path("c/SRC/hidden.txt"));
      std::filesystem::remove(t_.Path("c/SRC/system.txt"));
    }
  }
  ResultCode Copy(std::vector<Arg> args) { return t_.Run("COPY", args); }
  int Files() const { return t_.machine.file_counter; }

  testing::FileTestMachine t_;
  bool xattrs_ = false;
};

TEST_F(FileCommandTest, CopyGivesTheCopiesTheTargetPatternsNames) {
  struct Case {
    const char* source;
    const char* target;  // nullptr: none
    List copied;         // what c\DST then holds
  };
  // The expected names stand in byte order, capitals before small letters, because the lists are
  // compared element by element. The dot file, the directory dir.txt and the hidden and system
  // files appear in none of them.
  const Case cases[] = {
      {"C:\\SRC\\*.TXT", "C:\\DST\\*.BAK", {"a.BAK", "b.BAK", "locked.BAK"}},
      // A directory as source stands for its plain files, one as target
      // keeps their names.
      {"C:\\src",
       "c:\\dst",
       {"README", "a.txt", "b.TXT", "locked.txt", "notes.doc"}},
      {"C:\\SRC\\*.*",
       "C:\\DST\\",
       {"README", "a.txt", "b.TXT", "locked.txt", "notes.doc"}},
      // A name without an extension keeps none.
      {"C:\\SRC\\READ*", "C:\\DST\\*.BAK", {"README"}},
      {"C:\\SRC\\a.txt", "C:\\DST\\new.txt", {"new.txt"}},
      {"C:\\SRC\\*.xls", "C:\\DST", {}},
  };
  for (const Case& c : cases) {
    // An empty target for each row, so that copies from the row before cannot pass for new ones.
    std::filesystem::remove_all(t_.Path("c/DST"));
    t_.MakeDirectory("c/DST");
    std::vector<Arg> args = {Str(c.source)};
    if (c.target) args.push_back(Word(c.target));
    EXPECT_EQ(Copy(args), kSuccess) << c.source;
    EXPECT_EQ(t_.List("c/DST"), c.copied) << c.source << " to " << c.target;
    // Here the counter equals the number of copies, since no copy fails; the entries passed over
    // by the search are not counted either.
    EXPECT_EQ(Files(), static_cast<int>(c.copied.size())) << c.source;
  }
  EXPECT_EQ(t_.Read("c/DST/../SRC/a.txt"), "alpha");
}

TEST_F(FileCommandTest, CopyMovesTheBytesAndMakesWritableCopies) {
  std::string big(100000, '\0');
  // 7 and 256 share no factor, so 256 steps in a row give all the byte values, zero and line ends
  // among them: 0, 7, 14 and so on, with 37 * 7 = 259 wrapping to 3. A copy that stopped at or
  // translated one of them would differ.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  t_.Write("c/SRC/big.bin", big);
  ASSERT_EQ(Copy({Str("C:\\SRC\\*.BIN"), Str("C:\\DST")}), kSuccess);
  EXPECT_EQ(t_.Read("c/DST/big.bin"), big);
  ASSERT_EQ(Copy({Str("C:\\SRC\\locked.txt"), Str("C:\\DST")}), kSuccess);
  EXPECT_EQ(t_.Read("c/DST/locked.txt"), "locked");
  // The source is read-only, but its copy comes out with no attributes at all.
  EXPECT_EQ(t_.files.GetAttributes("C:\\DST\\locked.txt"), 0);
  // An existing target is truncated, not appended to.
  t_.Write("c/DST/a.txt", "a much longer old text");
  ASSERT_EQ(Copy({Str("C:\\SRC\\A.TXT"), Str("C:\\DST")}), kSuccess);
  EXPECT_EQ(t_.Read("c/DST/a.txt"), "alpha");
}

TEST_F(FileCommandTest, CopyOverwritesAnExistingNameInAnotherCase) {
  t_.Write("c/DST/A.BAK", "old");
  ASSERT_EQ(Copy({Str("C:\\SRC\\a.txt"), Str("C:\\DST\\*.bak")}), kSuccess);
  // The name formed is a.bak, yet the existing A.BAK takes the contents and keeps its spelling; a
  // second file would show up in the list.
  EXPECT_EQ(t_.List("c/DST"), List{"A.BAK"});
  EXPECT_EQ(t_.Read("c/DST/A.BAK"), "alpha");
}

TEST_F(FileCommandTest, CopyOntoItselfLeavesTheFileAndGoesOn) {
  ASSERT_EQ(t_.files.ChangeDirectory("C:\\SRC"), dos_error::kNone);
  // Without a target every file would land on itself.
  EXPECT_EQ(Copy({Str("*.TXT")}), kSuccess);
  // a.txt, b.TXT and locked.txt are counted as tried although none of them was copied.
  EXPECT_EQ(Files(), 3);
  EXPECT_EQ(t_.Read("c/SRC/a.txt"), "alpha");
  EXPECT_EQ(t_.Read("c/SRC/locked.txt"), "locked");
  // A hard link is the same file under another name.
  ASSERT_EQ(
      link(t_.Path("c/SRC/a.txt").c_str(), t_.Path("c/DST/a.txt").c_str()), 0);
  // Opening the target for a fresh write would empty the source too, as both names share one file;
  // the text surviving shows that did not happen.
  EXPECT_EQ(Copy({Str("C:\\SRC\\a.txt"), Str("C:\\DST")}), kSuccess);
  EXPECT_EQ(t_.Read("c/SRC/a.txt"), "alpha");
}

TEST_F(FileCommandTest, CopyPassesOverHiddenAndSystemFiles) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(Copy({Str("C:\\SRC\\*.TXT"), Str("C:\\DST")}), kSuccess);
  // hidden.txt and system.txt match the pattern as well, so their absence comes from their
  // attributes alone.
  EXPECT_EQ(t_.List("c/DST"), (List{"a.txt", "b.TXT", "locked.txt"}));
}

TEST_F(FileCommandTest, CopyLeavesSourceAndTargetCurrentOnTheirDrives) {
  t_.Write("d/SRC/one.txt", "1");
  ASSERT_EQ(Copy({Str("D:\\SRC\\*.*"), Str("C:\\DST")}), kSuccess);
  EXPECT_EQ(t_.List("c/DST"), List{"one.txt"});
  EXPECT_EQ(t_.files.CurrentDirectory(), "D:\\SRC");
  // D: is the current drive now, but C: has kept the target as its own directory.
  EXPECT_EQ(t_.files.FullPath("C:"), "C:\\DST");
}

TEST_F(FileCommandTest, CopyTakesRelativeSourceAndTargetFromTheSamePlace) {
  // Both name directories below C:\, not the target below the source.
  ASSERT_EQ(Copy({Str("SRC\\a.txt"), Str("DST\\*.BAK")}), kSuccess);
  EXPECT_EQ(t_.List("c/DST"), List{"a.BAK"});
  // Both directories are on C:, so the source, made current last, replaces the target.
  EXPECT_EQ(t_.files.CurrentDirectory(), "C:\\SRC");
}

TEST_F(FileCommandTest, CopyOfDriveAndPatternUsesThatDrivesDirectory) {
  t_.Write("d/SUB/x.txt", "x");
  ASSERT_EQ(t_.files.ChangeDirectory("D:\\SUB"), dos_error::kNone);
  ASSERT_EQ(Copy({Str("D:*.txt"), Str("C:\\DST")}), kSuccess);
  EXPECT_EQ(t_.List("c/DST"), List{"x.txt"});
  // Changing to D:\SUB above left C: the current drive; it is the COPY with its "D:" source that
  // switched to D:.
  EXPECT_EQ(t_.files.CurrentDirectory(), "D:\\SUB");
}

// Counts the polls, and Break is down from the first one on.
class BreakAtFirstPoll final : public DesktopWrapper {
 public:
  BreakAtFirstPoll(SimDesktop& desktop, testing::ManualBreakKey& break_key)
      : DesktopWrapper(desktop), break_key_(break_key) {}
  // The wrapped desktop still gets its poll; the key goes down afterwards, so COPY sees it in the
  // Break test that follows this same poll.
  void Poll() override {
    ++polls;
    DesktopWrapper::Poll();
    break_key_.state = 1;
  }
  int polls = 0;

 private:
  // Held by reference, so the key must outlive this wrapper.
  testing::ManualBreakKey& break_key_;
};

TEST_F(FileCommandTest, CopyPollsAfterEachFileAndStopsOnBreak) {
  BreakAtFirstPoll desktop(t_.desktop, t_.break_key);
  t_.fakes.WrapDesktop(desktop);
  // Three files match, but the Break found after a.txt leaves the other two uncopied. The count is
  // 1 because COPY counts the file before it polls.
  EXPECT_EQ(Copy({Str("C:\\SRC\\*.TXT"), Str("C:\\DST")}), kUserBreak);
  EXPECT_EQ(desktop.polls, 1);
  EXPECT_EQ(t_.List("c/DST"), List{"a.txt"});
  EXPECT_EQ(Files(), 1);
}

TEST_F(FileCommandTest, CopyChecksItsArgumentsAndDirectories) {
  // A marker value: still finding 9 at the end proves that none of the refused commands reset the
  // counter.
  t_.machine.file_counter = 9;
  struct Case {
    std::vector<Arg> args;
    ResultCode code;
  };
  // The last four rows have good arguments and fail while the directories are looked up or made
  // current, still ahead of the counter reset.
  const Case cases[] = {
      {{}, kMissingParameter},
      {{Num(5)}, kInvalidParameter},
      {{Str("C:\\SRC\\*.*"), Num(5)}, kInvalidParameter},
      {{Str("")}, kEmptyString},
      {{Str("C:\\SRC\\*.*"), Str("")}, kEmptyString},
      {{Str("C:\\SRC\\*.*"), Str("C:\\NODIR\\*.*")}, kDosError},
      {{Str("C:\\NODIR\\*.*"), Str("C:\\DST")}, kDosError},
      {{Str("Q:\\*.*"), Str("C:\\DST")}, kDosError},
      {{Str("Q:*.*"), Str("C:\\DST")}, kDosError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Copy(c.args), c.code) << c.args.size();
  }
  EXPECT_EQ(Files(), 9);
  EXPECT_EQ(t_.List("c/DST"), List{});
}

TEST_F(FileCommandTest, DeleteRemovesOnlyWritablePlainFilesAndCountsEach) {
  // The count must start anew: 3 is expected, not 12.
  t_.machine.file_counter = 9;
  EXPECT_EQ(t_.Run("DEL", {Str("C:\\SRC\\*.TXT")}), kSuccess);
  // The read-only one stays (also for root) and is counted.
  EXPECT_EQ(Files(), 3);
  List left = {".dot.txt", "README", "dir.txt", "locked.txt", "notes.doc"};
  if (xattrs_)
    left = {".dot.txt",   "README",    "dir.txt",   "hidden.txt",
            "locked.txt", "notes.doc", "system.txt"};
  EXPECT_EQ(t_.List("c/SRC"), left);
}

TEST_F(FileCommandTest, DeleteLooksWhereThePatternSays) {
  t_.Write("d/SUB/x.txt");
  t_.Write("d/x.txt");
  ASSERT_EQ(t_.files.ChangeDirectory("D:\\SUB"), dos_error::kNone);
  // With no separator after "D:", the name is looked up in D:'s own directory, D:\SUB, and the
  // file of the same name in the root must stay.
  EXPECT_EQ(t_.Run("DEL", {Word("D:X.TXT")}), kSuccess);
  EXPECT_FALSE(t_.Exists("d/SUB/x.txt"));
  EXPECT_TRUE(t_.Exists("d/x.txt"));
  // DEL on D: has not changed the current drive.
  EXPECT_EQ(t_.files.CurrentDirectory(), "C:\\");
  ASSERT_EQ(t_.files.ChangeDirectory("C:\\SRC"), dos_error::kNone);
  EXPECT_EQ(t_.Run("DEL", {Word("notes.*")}), kSuccess);
  EXPECT_FALSE(t_.Exists("c/SRC/notes.doc"));
  EXPECT_EQ(t_.Run("DEL", {Word("*.xls")}), kSuccess);
  // Finding nothing is still a success, with a count of zero.
  EXPECT_EQ(Files(), 0);
}

TEST_F(FileCommandTest, DeleteChecksItsArgument) {
  EXPECT_EQ(t_.Run("DEL", {}), kMissingParameter);
  EXPECT_EQ(t_.Run("DEL", {Num(1)}), kInvalidParameter);
  EXPECT_EQ(t_.Run("DEL", {Str("")}), kEmptyString);
}

TEST_F(FileCommandTest, RenameGivesNewNamesAndCountsThoseThatTookThem) {
  // Differs from the b.OLD that REN will form only in case, which is enough to block it.
  t_.Write("c/SRC/b.old", "in the way");
  EXPECT_EQ(t_.Run("REN", {Str("C:\\SRC\\*.TXT"), Word("*.OLD")}), kSuccess);
  // b.TXT would have become b.OLD beside b.old: refused, not replaced.
  EXPECT_EQ(Files(), 2);
  EXPECT_TRUE(t_.Exists("c/SRC/a.OLD"));
  EXPECT_TRUE(t_.Exists("c/SRC/locked.OLD"));
  EXPECT_EQ(t_.Read("c/SRC/b.TXT"), "bravo");
  EXPECT_EQ(t_.Read("c/SRC/b.old"), "in the way");
  if (xattrs_) {
    EXPECT_TRUE(t_.Exists("c/SRC/hidden.txt"));
  }
  EXPECT_TRUE(t_.Exists("c/SRC/.dot.txt"));
  EXPECT_TRUE(t_.Exists("c/SRC/dir.txt"));
}

TEST_F(FileCommandTest, RenameNeverReplacesAndMayChangeOnlyTheCase) {
  // The refused rename shows in the counter alone; the command itself still succeeds.
  EXPECT_EQ(t_.Run("REN", {Str("C:\\SRC\\a.txt"), Str("notes.doc")}), kSuccess);
  EXPECT_EQ(Files(), 0);
  EXPECT_EQ(t_.Read("c/SRC/notes.doc"), "notes");
  // The name is taken only by the file being renamed, so a change of case goes through and is
  // counted.
  EXPECT_EQ(t_.Run("REN", {Str("C:\\SRC\\a.txt"), Str("A.TXT")}), kSuccess);
  EXPECT_EQ(Files(), 1);
  EXPECT_EQ(t_.Read("c/SRC/A.TXT"), "alpha");
  EXPECT_FALSE(t_.Exists("c/SRC/a.txt"));
}

TEST_F(FileCommandTest, RenameRestoresTheCurrentDirectory) {
  t_.Write("d/SUB/x.txt");
  ASSERT_EQ(t_.files.ChangeDirectory("C:\\DST"), dos_error::kNone);
  EXPECT_EQ(t_.Run("REN", {Str("..\\SRC\\a.txt"), Str("z.txt")}), kSuccess);
  EXPECT_TRUE(t_.Exists("c/SRC/z.txt"));
  EXPECT_EQ(t_.files.CurrentDirectory(), "C:\\DST");
  // The drive of a drive-and-pattern source stays current.
  ASSERT_EQ(t_.files.ChangeDirectory("D:\\SUB"), dos_error::kNone);
  // REN selects D: before it notes the directory to return to, so it comes back to D:\SUB and not
  // to C:\DST, where the test stood.
  EXPECT_EQ(t_.Run("REN", {Str("D:x.txt"), Str("y.txt")}), kSuccess);
  EXPECT_EQ(Files(), 1);
  EXPECT_TRUE(t_.Exists("d/SUB/y.txt"));
  EXPECT_EQ(t_.files.CurrentDirectory(), "D:\\SUB");
}

TEST_F(FileCommandTest, RenameChecksItsArguments) {
  struct Case {
    std::vector<Arg> args;
    ResultCode code;
  };
  // A colon or either separator in the new name is refused, even in "C:a.txt", which names the
  // drive the file is on.
  const Case cases[] = {
      {{Str("C:\\SRC\\a.txt")}, kMissingParameter},
      {{Num(1), Str("x")}, kInvalidParameter},
      {{Str("C:\\SRC\\a.txt"), Num(1)}, kInvalidParameter},
      {{Str(""), Str("x")}, kEmptyString},
      {{Str("C:\\SRC\\a.txt"), Str("")}, kEmptyString},
      {{Str("C:\\SRC\\a.txt"), Str("..\\a.txt")}, kInvalidParameter},
      {{Str("C:\\SRC\\a.txt"), Str("sub/a.txt")}, kInvalidParameter},
      {{Str("C:\\SRC\\a.txt"), Str("C:a.txt")}, kInvalidParameter},
      {{Str("C:\\NODIR\\a.txt"), Str("b.txt")}, kDosError},
      {{Str("Q:\\a.txt"), Str("b.txt")}, kDosError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t_.Run("REN", c.args), c.code) << c.args.size();
  }
  EXPECT_EQ(t_.Read("c/SRC/a.txt"), "alpha");
}

TEST_F(FileCommandTest, SetAttrGathersTheWordsItIsGiven) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  struct Case {
    std::vector<const char*> words;
    int attributes;
  };
  // READONLY is 1, HIDDEN 2, SYSTEM 4 and ARCHIVE 32. A repeated word adds nothing: System ARCHIVE
  // ARCHIVE is 4 + 32 = 36. All rows act on one file, so each also shows that the earlier
  // attributes are replaced.
  const Case cases[] = {
      {{"HIDDEN", "READONLY"}, 3},   {{"HIDDEN", "NORMAL"}, 0},
      {{"NORMAL", "hidden"}, 2},     {{"System", "ARCHIVE", "ARCHIVE"}, 36},
      {{"READONLY", "ARCHIVE"}, 33}, {{"NORMAL"}, 0},
  };
  for (const Case& c : cases) {
    std::vector<Arg> args = {Str("C:\\SRC\\A.TXT")};
    for (const char* word : c.words) args.push_back(Word(word));
    EXPECT_EQ(t_.Run("SETATTR", args), kSuccess);
    EXPECT_EQ(t_.files.GetAttributes("C:\\SRC\\a.txt"), c.attributes)
        << c.words.front();
  }
}

TEST_F(FileCommandTest, SetAttrChecksItsWords) {
  const Arg file = Str("C:\\SRC\\a.txt");
  EXPECT_EQ(t_.Run("SETATTR", {file}), kMissingParameter);
  EXPECT_EQ(t_.Run("SETATTR", {file, Word("BOLD")}), kInvalidParameter);
  // An attribute must be a bare word; the same text as a string is refused. The next check shows
  // that a word must match in full, not by its beginning.
  EXPECT_EQ(t_.Run("SETATTR", {file, Str("HIDDEN")}), kInvalidParameter);
  EXPECT_EQ(t_.Run("SETATTR", {file, Word("READ")}), kInvalidParameter);
  EXPECT_EQ(t_.Run("SETATTR", {Num(1), Word("HIDDEN")}), kInvalidParameter);
  EXPECT_EQ(t_.Run("SETATTR", {Str(""), Word("HIDDEN")}), kEmptyString);
  // A bad word after a good one: nothing is set.
  EXPECT_EQ(t_.Run("SETATTR", {file, Word("READONLY"), Word("BOLD")}),
            kInvalidParameter);
  EXPECT_EQ(t_.files.GetAttributes("C:\\SRC\\a.txt"), 0);
  // Whether the file took them is not looked at.
  EXPECT_EQ(t_.Run("SETATTR", {Str("C:\\SRC\\none.txt"), Word("HIDDEN")}),
            kSuccess);
}

}  // namespace
}  // namespace brisquel
