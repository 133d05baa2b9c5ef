// Support for the tests that run on a real X server: peer programs started
// and stopped around a test, peer tools whose output a test reads, and
// waits on conditions (never on fixed times).
#ifndef BRISQUEL_TESTS_X11_X11_TEST_SUPPORT_H_
#define BRISQUEL_TESTS_X11_X11_TEST_SUPPORT_H_

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brisquel::testing {

inline std::string WindowManager() {
  const char* wm = getenv("BRISQUEL_X11_WM");
  return wm != nullptr ? wm : "unknown";
}

inline std::string ArtifactDirectory() {
  const char* dir = getenv("BRISQUEL_X11_ARTIFACTS");
  return dir != nullptr ? dir : ".";
}

// Calls `step` (which may poll) until `done` holds or `limit` has passed.
inline bool WaitUntil(
    const std::function<bool()>& done, const std::function<void()>& step = {},
    std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (step) step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A program started for a test, with its output thrown away; killed when
// the test ends unless it has ended already.
class Peer {
 public:
  explicit Peer(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) !=
        0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Peer() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  pid_t pid() const { return pid_; }
  bool Exited() {
    if (pid_ <= 0 || exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = status;
    }
    return exited_;
  }
  int status() const { return status_; }
  void Kill() {
    if (pid_ > 0 && !exited_) kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
  int status_ = 0;
};

// What a peer tool prints on standard output; its exit status in `status`.
inline std::string Output(const std::string& command, int* status = nullptr) {
  std::string text;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[512];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    text.append(buffer, got);
  }
  int result = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return text;
}

// The number after `label` in xwininfo's output, e.g. "Absolute upper-left X:".
inline int XwininfoField(const std::string& info, const std::string& label) {
  size_t at = info.find(label);
  if (at == std::string::npos) return -99999;
  return std::atoi(info.c_str() + at + label.size());
}

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_X11_X11_TEST_SUPPORT_H_
