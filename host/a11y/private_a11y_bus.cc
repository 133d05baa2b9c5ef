// The private accessibility bus.
#include "host/a11y/private_a11y_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace brisquel {

namespace {

constexpr int kStartMilliseconds = 5000;

// Reads the first line the daemon writes to `fd`, within the time left.
bool ReadAddress(int fd, std::string* address) {
  // One deadline covers the whole line, so output arriving in small pieces cannot extend the wait.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(kStartMilliseconds);
  std::string text;
  while (text.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char buffer[256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Zero is end of file: the child ended without writing a full line, so there is no use in
    // waiting out the deadline.
    if (got <= 0) return false;
    text.append(buffer, static_cast<size_t>(got));
  }
  *address = text.substr(0, text.find('\n'));
  return !address->empty();
}

}  // namespace

// Stops the daemon before removing its socket, and the socket before the directory, which must be
// empty for rmdir. This also cleans up after a Start that failed halfway.
PrivateA11yBus::~PrivateA11yBus() {
  if (pid_ > 0) Stop();
  if (!directory_.empty()) {
    unlink((directory_ + "/bus").c_str());
    rmdir(directory_.c_str());
  }
}

// Asks politely, polls 100 times at 20 ms (about 2 s), then kills. Either way waitpid collects the
// child, so no zombie stays.
void PrivateA11yBus::Stop() {
  kill(pid_, SIGTERM);
  for (int tries = 0; tries < 100; ++tries) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(20 * 1000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool PrivateA11yBus::Start(std::string* why) {
  if (access(kConfigFile, R_OK) != 0) {
    *why = "no accessibility bus (at-spi2-core is not installed)";
    return false;
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *why = std::string("no accessibility bus: ") + std::strerror(errno);
    return false;
  }
  // The address is ours to choose, so that the registry daemon the bus
  // starts on request finds the bus through the environment it inherits.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/brisquel-a11y-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    *why = std::string("no accessibility bus: ") + std::strerror(errno);
    return false;
  }
  // Stored before anything else can fail, so that the destructor removes the directory.
  directory_ = pattern;
  std::string address = "unix:path=" + directory_ + "/bus";
  std::string fd_option = "--print-address=" + std::to_string(pipe_fds[1]);
  std::string config_option = std::string("--config-file=") + kConfigFile;
  std::string address_option = "--address=" + address;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // An inherited address is dropped, or the environment would hold two entries of that name; 19
    // is the length with the "=".
    if (std::strncmp(*entry, "AT_SPI_BUS_ADDRESS=", 19) != 0) {
      environment.emplace_back(*entry);
    }
  }
  environment.push_back("AT_SPI_BUS_ADDRESS=" + address);
  std::vector<char*> envp;
  // The pointers lead into the strings of `environment`, so it must not grow from here on.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would ever come; a changed
    // parent pid reveals that.
    if (getppid() != parent) _exit(127);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
    }
    // Both pipe ends close on exec; clearing the flag here, in the child, lets only this daemon
    // inherit the write end.
    fcntl(pipe_fds[1], F_SETFD, 0);  // the daemon writes its address here
    const char* argv[] = {"dbus-daemon",
                          "--nofork",
                          "--nopidfile",
                          config_option.c_str(),
                          address_option.c_str(),
                          fd_option.c_str(),
                          nullptr};
    execvpe(argv[0], const_cast<char* const*>(argv), envp.data());
    // Reached only when exec failed. Exiting closes the write end, which the parent reads as end
    // of file.
    _exit(127);
  }
  // While the parent held a write end, ReadAddress could not see end of file when the child dies.
  close(pipe_fds[1]);
  if (child < 0) {
    close(pipe_fds[0]);
    *why = std::string("no accessibility bus: ") + std::strerror(errno);
    return false;
  }
  // Set before the read, so that the destructor also ends a daemon that never gave its address.
  pid_ = child;
  bool read = ReadAddress(pipe_fds[0], &address_);
  close(pipe_fds[0]);
  if (!read) {
    *why = "no accessibility bus (dbus-daemon did not start)";
    return false;
  }
  return true;
}

}  // namespace brisquel
