// Ctrl+C must end the program also while it is still loading its fixture
// or answers file, before any script runs: here the file is a FIFO that
// nobody writes, so the load waits for ever.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

TEST(LoadingBreakTest, CtrlCEndsAWaitForTheFixtureOrAnswersFile) {
  for (const char* option : {"--desktop-fixture=", "--answers="}) {
    testing::ScratchDirectory scratch;
    testing::WriteFile(scratch / "job.bsq", "Message \"not shown\"\n");
    ASSERT_EQ(mkfifo((scratch / "input").c_str(), 0600), 0);
    testing::ChildProcess child({BRISQUEL_BINARY, "--headless",
                                 std::string(option) + "input", "job.bsq"},
                                scratch.path().string());
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(child.Wait(std::chrono::milliseconds(0)).has_value())
        << option << ": ended before Ctrl+C";
    child.Signal(SIGINT);
    std::optional<int> status = child.Wait(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << option << ": Ctrl+C did not end it";
    EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) ||
                (WIFEXITED(*status) && WEXITSTATUS(*status) == 130))
        << option << ": status " << *status;
  }
}

}  // namespace
}  // namespace brisquel
