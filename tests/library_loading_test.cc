// Which shared libraries a headless run maps, read from the dynamic loader's
// own report (LD_DEBUG=libs).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

// Spawns the real binary with the dynamic loader's tracing switched on and searches the resulting
// list of initialised libraries by name. The tests share one helper, which builds the child's
// environment, waits for the child to end and then filters the trace. Absence proves something
// only if there was a trace at all, so a report is first checked for libc.so, which an empty or
// failed run lacks.
extern char** environ;

namespace brisquel {
namespace {

namespace fs = std::filesystem;

// Runs `script` headless in a fresh directory; returns what the loader said
// it loaded, one "calling init: PATH" line per library.
std::string LoadedLibraries(const std::string& script) {
  testing::ScratchDirectory scratch;
  if (scratch.path().empty()) return "no directory";
  const fs::path& root = scratch.path();
  std::ofstream(root / "job.bsq") << script;
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The prefix without "=" also drops LD_DEBUG_OUTPUT, so no inherited value stands beside the
    // ones added below. DISPLAY and XDG_CONFIG_HOME are not replaced.
    const std::string_view text = *entry;
    if (text.rfind("LD_DEBUG", 0) == 0 || text.rfind("HOME=", 0) == 0 ||
        text.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
        text.rfind("DISPLAY=", 0) == 0) {
      continue;
    }
    env.emplace_back(text);
  }
  env.push_back("HOME=" + root.string());
  env.push_back("LD_DEBUG=libs");
  env.push_back("LD_DEBUG_OUTPUT=" + (root / "loader").string());
  std::vector<char*> c_env;
  // These pointers go into the strings of env, which must not grow or change from here until the
  // spawn.
  for (std::string& entry : env) c_env.push_back(entry.data());
  c_env.push_back(nullptr);
  std::string binary = BRISQUEL_BINARY, headless = "--headless",
              name = (root / "job.bsq").string();
  char* argv[] = {binary.data(), headless.data(), name.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  std::string report;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, c_env.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The loader appends the process id to LD_DEBUG_OUTPUT: child 4711 writes loader.4711. The
    // wait above ensures that the file is complete.
    std::ifstream in(root.string() + "/loader." + std::to_string(pid));
    for (std::string line; std::getline(in, line);) {
      // The trace also lists paths that were merely tried, so only init lines prove a load.
      if (line.find("calling init:") != std::string::npos)
        report += line + "\n";
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return report;
}

TEST(LibraryLoadingTest, TheSoundLibraryIsLoadedAtTheFirstPlaySound) {
  const std::string quiet = LoadedLibraries("Beep 1\r\n");
  ASSERT_NE(quiet.find("libc.so"), std::string::npos) << "no loader report";
  EXPECT_EQ(quiet.find("libcanberra"), std::string::npos) << quiet;
  const std::string playing =
      LoadedLibraries("PlaySound \"no-such-sound.wav\"\r\n");
  // Where the library is not installed the child cannot map it either, so the positive check is
  // skipped. This dlopen affects the test process only.
  if (void* installed = dlopen("libcanberra.so.0", RTLD_LAZY)) {
    dlclose(installed);
    EXPECT_NE(playing.find("libcanberra"), std::string::npos) << playing;
  }
}

// The editor, Qt's dialogs and the X11 desktop belong to the display
// program; a headless run starts without any of their libraries.
TEST(LibraryLoadingTest, AHeadlessRunMapsNoLibraryOfQtGlOrX11) {
  const std::string report = LoadedLibraries("Beep 1\r\n");
  ASSERT_NE(report.find("libc.so"), std::string::npos) << "no loader report";
  // Matched as substrings, so "libQt" covers every Qt module whatever its version number.
  for (const char* library :
       {"libQt", "libGL", "libEGL", "libX11", "libxcb", "libXft",
        "libfontconfig", "libatspi", "libdbus-1"}) {
    EXPECT_EQ(report.find(library), std::string::npos) << library << " in\n"
                                                       << report;
  }
}

}  // namespace
}  // namespace brisquel
