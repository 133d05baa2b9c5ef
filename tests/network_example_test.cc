// The network example, run as the README shows on the built-in desktop:
// its fixture's made-up share is served by examples/network-share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

// Spawns the real binary headless on the network example, with the fixture and answers files
// beside it and the words F: and \\SERVER\DOCS after the script, then judges the run by its exit
// status, its stderr and what it left on disk. Home, configuration and runtime directories all lie
// in one scratch directory. The child must have ended before its stderr file is read.
TEST(ExampleTest, NetworkExampleListsTheFixturesShare) {
  testing::ScratchDirectory scratch;
  const fs::path examples = fs::path(BRISQUEL_SOURCE_DIR) / "examples";
  std::vector<std::string> argv = {
      BRISQUEL_BINARY,
      "--headless",
      "--desktop-fixture=" + (examples / "network.fixture.json").string(),
      "--answers=" + (examples / "network.answers").string(),
      (examples / "network.bsq").string(),
      "F:",
      "\\\\SERVER\\DOCS"};
  // The child gets this list in place of the test's own environment, so a desktop session's other
  // variables do not reach it.
  std::vector<std::string> env = {"HOME=" + scratch.path().string(),
                                  "XDG_CONFIG_HOME=" + scratch / "config",
                                  "XDG_RUNTIME_DIR=" + scratch / "runtime",
                                  "LC_ALL=C.UTF-8"};
  for (const char* name :
       {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // An unset variable is left out, not passed as empty.
    if (const char* value = getenv(name)) {
      env.push_back(std::string(name) + "=" + value);
    }
  }
  // The pointers lead into the strings themselves, so argv and env must stay alive and unchanged
  // until the spawn; the closing null ends the list, as exec requires.
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
  };
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // A file cannot fill up as a pipe can, so the child never blocks on stderr while the test sits
  // in waitpid.
  const std::string err = scratch / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> c_argv = pointers(argv), c_env = pointers(env);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, c_argv[0], &actions, nullptr, c_argv.data(),
                        c_env.data()),
            0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first; death by a
  // signal fails here too.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
  EXPECT_NE(text.str().find("Files on \\\\SERVER\\DOCS (2):\n"
                            "  minutes.txt\n  REPORT.TXT\n"
                            "-- chosen: REPORT.TXT"),
            std::string::npos)
      << text.str();
  EXPECT_EQ(text.str().find("warning"), std::string::npos) << text.str();
  // A dry run keeps no connection for later runs.
  EXPECT_FALSE(fs::exists(scratch.path() / "runtime" / "brisquel"));
}

}  // namespace
}  // namespace brisquel
