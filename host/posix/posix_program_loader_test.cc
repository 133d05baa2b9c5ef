/*
 * Checks the command-line splitter by itself against tables of lines and words, then has the
 * loader spawn real programs. Start returns without waiting for the program, so the tests that
 * look at what a child did poll for it through Eventually. They judge a child from outside, by its
 * process id or by the files it leaves in the scratch directory.
 */
#include "host/posix/posix_program_loader.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/posix/posix_file_system.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;
using Words = std::vector<std::string>;

TEST(SplitCommandLineTest, SplitsLikeAShellWithoutExpanding) {
  struct Case {
    const char* line;
    Words words;
  };
  // The lines carry C++ escapes on top of the splitter's own. The fifth reads prog "a\nb" 'c\' to
  // the splitter: a backslash before n stays inside double quotes, and one inside single quotes
  // does not protect the closing quote, so the last word is c\.
  const std::vector<Case> cases = {
      {"xclock", {"xclock"}},
      {"  xterm \t -e   top  ", {"xterm", "-e", "top"}},
      {"prog 'a b' \"c d\"", {"prog", "a b", "c d"}},
      {"prog \"say \\\"hi\\\" \\\\o/\"", {"prog", "say \"hi\" \\o/"}},
      {"prog \"a\\nb\" 'c\\'", {"prog", "a\\nb", "c\\"}},
      {"prog a\\ b \\\"q\\' \\\\", {"prog", "a b", "\"q'", "\\"}},
      {"C:\\WINDOWS\\NOTEPAD.EXE C:\\TEMP\\A.TXT",
       {"C:\\WINDOWS\\NOTEPAD.EXE", "C:\\TEMP\\A.TXT"}},
      {"pre\"mid dle\"'post'fix", {"premid dlepostfix"}},
      {"prog \"\" ''", {"prog", "", ""}},
      {"prog trailing\\", {"prog", "trailing\\"}},
      {"echo $HOME *.txt ; rm `x` | y",
       {"echo", "$HOME", "*.txt", ";", "rm", "`x`", "|", "y"}},
      {"", {}},
      {" \r\n ", {}},
  };
  for (const Case& c : cases) {
    // Not empty, so that the lines without words also prove that old contents are cleared.
    Words words = {"left over"};
    EXPECT_TRUE(SplitCommandLine(c.line, &words)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(SplitCommandLineTest, RefusesAnOpenQuote) {
  // The third line ends in an escaped quote, which counts as text and closes nothing; in the
  // fourth the apostrophe opens a quote in mid-word.
  for (const char* line :
       {"prog \"open", "prog 'open", "prog \"a\\\"", "prog it's"}) {
    Words words;
    EXPECT_FALSE(SplitCommandLine(line, &words)) << line;
    // The word prog was already stored when the open quote was found, so it has to be taken back.
    EXPECT_TRUE(words.empty()) << line;
  }
}

// True once `done` holds, polling for at most ten seconds.
template <typename Condition>
bool Eventually(Condition done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class PosixProgramLoaderTest : public ::testing::Test {
 protected:
  StartResult Start(const std::string& command_line) {
    return loader_.Start(command_line, ShowCommand::kShowNormal);
  }

  ScratchDirectory scratch_;
  PosixFileSystem files_;
  // Keeps a reference to files_, so it must be declared after it and is destroyed before it.
  PosixProgramLoader loader_{files_};
};

TEST_F(PosixProgramLoaderTest, StartsAProgramAndReapsIt) {
  StartResult result = Start("true");
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.error, 0);
  // Stops here on a bad id, since kill() takes zero and negative ids to mean groups of processes.
  ASSERT_GT(result.pid, 0);
  // Gone altogether, not left as a zombie.
  EXPECT_TRUE(Eventually([&] {
    // Signal 0 delivers nothing and only asks whether the id exists. A zombie still has its id, so
    // ESRCH comes only after the reaping thread's waitpid.
    return kill(static_cast<pid_t>(result.pid), 0) != 0 && errno == ESRCH;
  }));
}

TEST_F(PosixProgramLoaderTest, ReportsProgramsThatCannotStart) {
  std::string not_executable = scratch_ / "data.txt";
  WriteFile(not_executable, "#!/bin/sh\n");
  // Without any execute bit even root gets EACCES, so the result does not depend on who runs the
  // test.
  chmod(not_executable.c_str(), 0644);
  struct Case {
    std::string line;
    int error;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"brisquel-no-such-program --help", ENOENT, "No such file or directory"},
      {"   ", ENOENT, "the command line names no program"},
      {not_executable, EACCES, "Permission denied"},
      {"true \"unclosed", EINVAL, "a quotation mark is not closed"},
      {"Z:\\NO\\DRIVE", ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    StartResult result = Start(c.line);
    EXPECT_FALSE(result.started) << c.line;
    EXPECT_EQ(result.error, c.error) << c.line;
    EXPECT_EQ(result.reason, c.reason) << c.line;
  }
}

TEST_F(PosixProgramLoaderTest, PassesTheWordsAsTheyAreWithoutAShell) {
  std::string dir = scratch_.path().string();
  // The quoted name reaches touch as one word with its blank, and $HOME arrives as five plain
  // characters. The second path is not quoted, so this needs a scratch path without blanks.
  ASSERT_TRUE(Start("touch '" + dir + "/a b' " + dir + "/$HOME").started);
  EXPECT_TRUE(Eventually([&] {
    return std::filesystem::exists(dir + "/a b") &&
           std::filesystem::exists(dir + "/$HOME");
  }));
}

TEST_F(PosixProgramLoaderTest, FindsAProgramByItsDosPath) {
  // C: is / by default, and names are found without regard to case.
  StartResult result = Start("C:\\USR\\BIN\\TRUE");
  EXPECT_TRUE(result.started) << result.error;
}

TEST_F(PosixProgramLoaderTest, RunsInASessionOfItsOwnWithStdinFromDevNull) {
  std::string out = scratch_ / "out";
  // The single quotes make the script one word for the splitter, and the path after it becomes the
  // shell's $0. Field 6 of /proc/<pid>/stat is the session id.
  StartResult result = Start(
      "sh -c 'readlink /proc/self/fd/0 > \"$0.stdin\"; "
      "cut -d\" \" -f6 /proc/$$/stat > \"$0.sid\"' " +
      out);
  ASSERT_TRUE(result.started);
  // The shell's redirection creates each file empty before anything is written, so the final
  // newline is awaited, not the mere file.
  ASSERT_TRUE(Eventually([&] {
    return ReadFile(out + ".stdin").ends_with('\n') &&
           ReadFile(out + ".sid").ends_with('\n');
  }));
  EXPECT_EQ(ReadFile(out + ".stdin"), "/dev/null\n");
  // A session's id is the process id of its leader, so the two agree only if the child began a
  // session.
  EXPECT_EQ(ReadFile(out + ".sid"), std::to_string(result.pid) + "\n");
}

}  // namespace
}  // namespace brisquel
