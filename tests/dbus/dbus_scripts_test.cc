// Whole scripts against the private buses: each tests/dbus/scripts/NAME.bsq
// is run by the real program on the built-in desktop (which sends every
// service to the real bus when the fixture lists none), and its exit status,
// standard error and trace are compared with NAME.expected ("exit: N" on its
// first line), NAME.stderr and NAME.trace, as tests/scripts does.
// BRISQUEL_UPDATE_EXPECTED=1 rewrites them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

// Finds the scripts on disk, makes one parameterised test of each, and runs it in a child process
// whose files live in a scratch directory. The child gets a built environment, its standard error
// goes to a file, and the outcome comes back as a ScriptRun once the child has ended. The test
// then either compares that record with the stored files or writes it over them.
fs::path ScriptsRoot() {
  return fs::path(BRISQUEL_SOURCE_DIR) / "tests" / "dbus" / "scripts";
}

// A file that cannot be opened reads as an empty string, so a run that left no trace file matches
// an empty or absent .trace.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> ScriptNames() {
  std::vector<std::string> names;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(ScriptsRoot(), ignored)) {
    if (entry.path().extension() == ".bsq") {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ScriptRun {
  // Stays -1 when the child could not be started or was ended by a signal; an exit with 3 gives 3.
  int status = -1;
  std::string stderr_text;
  std::string trace;
};

ScriptRun RunScriptNamed(const std::string& name) {
  testing::ScratchDirectory box;
  fs::path work = box.path() / "work";
  fs::create_directories(work);
  fs::create_directories(box.path() / "home" / ".config");
  fs::copy_file(ScriptsRoot() / (name + ".bsq"), work / (name + ".bsq"));
  std::vector<std::string> argv = {BRISQUEL_BINARY, "--headless",
                                   "--trace=" + (box / "trace.txt")};
  fs::path answers = ScriptsRoot() / (name + ".answers");
  if (fs::exists(answers)) argv.push_back("--answers=" + answers.string());
  argv.push_back(name + ".bsq");
  // The child sees only what is listed here and below, so the user's own home, time zone and
  // locale cannot change the output.
  std::vector<std::string> env = {
      "HOME=" + (box / "home"),
      "XDG_CONFIG_HOME=" + (box / "home/.config"),
      "TMPDIR=" + box.path().string(),
      "TZ=UTC",
      "LC_ALL=C.UTF-8",
  };
  // Passed on only when set. The bus addresses lead the child to the same buses as the test.
  for (const char* variable :
       {"PATH", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS",
        "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(variable)) {
      env.push_back(std::string(variable) + "=" + value);
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string err = box / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Takes effect in the child alone; the script's relative name is then found in work.
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  // The pointers lead into the strings themselves, so argv and env must stay unchanged until the
  // spawn. The null at the end marks where each list stops.
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> c_argv = pointers(argv), c_env = pointers(env);
  pid_t pid = 0;
  ScriptRun run;
  if (posix_spawn(&pid, c_argv[0], &actions, nullptr, c_argv.data(),
                  c_env.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.stderr_text = Read(err);
  run.trace = Read(box / "trace.txt");
  return run;
}

class DBusScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DBusScriptTest, MatchesExpected) {
  const std::string& name = GetParam();
  ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
      << "run under tests/dbus/run-with-session-bus.sh";
  ScriptRun run = RunScriptNamed(name);
  fs::path base = ScriptsRoot() / name;
  // Being set is enough, whatever the value. Nothing is compared in this mode.
  if (getenv("BRISQUEL_UPDATE_EXPECTED") != nullptr) {
    Write(base.string() + ".expected",
          "exit: " + std::to_string(run.status) + "\n");
    Write(base.string() + ".stderr", run.stderr_text);
    Write(base.string() + ".trace", run.trace);
    return;
  }
  std::string expected = Read(base.string() + ".expected");
  // Only the first line counts; without a line end, find gives npos and the whole text is taken.
  EXPECT_EQ("exit: " + std::to_string(run.status),
            expected.substr(0, expected.find('\n')))
      << run.stderr_text;
  EXPECT_EQ(run.stderr_text, Read(base.string() + ".stderr"));
  EXPECT_EQ(run.trace, Read(base.string() + ".trace"));
}

// The script's name becomes the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(DBusScripts, DBusScriptTest,
                         ::testing::ValuesIn(ScriptNames()),
                         [](const auto& test) { return test.param; });

}  // namespace
}  // namespace brisquel
