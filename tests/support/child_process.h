// For tests that watch the real binary while it runs: start it without a
// shell, read its memory use, end it.
#ifndef BRISQUEL_TESTS_SUPPORT_CHILD_PROCESS_H_
#define BRISQUEL_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brisquel::testing {

// A started program, killed when the object goes if it still runs.
class ChildProcess {
 public:
  // Starts `argv` in `directory` with standard input from /dev/null and
  // standard output and error into `output` (/dev/null when empty).
  ChildProcess(const std::vector<std::string>& argv,
               const std::string& directory, const std::string& output = "") {
    std::vector<char*> c_argv;
    for (const std::string& word : argv) {
      c_argv.push_back(const_cast<char*>(word.c_str()));
    }
    c_argv.push_back(nullptr);
    const std::string out = output.empty() ? "/dev/null" : output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (posix_spawn(&pid_, c_argv[0], &actions, nullptr, c_argv.data(),
                    environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(10));
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The resident set in KiB, or none once the program has ended.
  std::optional<long> ResidentKilobytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return std::nullopt;
  }

  void Signal(int signal) const { kill(pid_, signal); }

  // The wait status once the program has ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        status_ = status;
      } else if (done < 0 || std::chrono::steady_clock::now() > deadline) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_CHILD_PROCESS_H_
