/*
 * Finds the SMB server described by environment variables, runs the real program against it and
 * reads what both leave behind. A Server looks at the shared directories and at the runtime
 * directory, where the mounts and the kept letters are. Each ScriptRun spawns its child inside a
 * scratch directory that also takes the trace and standard error, which are complete only once
 * Wait has reaped the child. ProcessWatch scans /proc from a thread of its own meanwhile. Mounts
 * and files that settle late are polled against a deadline.
 */
#include "tests/net/net_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace brisquel::net_testing {

namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as empty. KeptConnections counts on that when no letter is
// kept, and Look when a process ends before its files are read.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Variable(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

// The pointers lead into the given strings, which must stay unchanged until the spawn is over;
// posix_spawn needs the null at the end to find where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::optional<Server> ServerFromEnvironment() {
  Server server;
  server.port = Variable("BRISQUEL_NET_PORT");
  server.share = Variable("BRISQUEL_NET_SHARE_DIR");
  server.vetoed = Variable("BRISQUEL_NET_VETOED_DIR");
  server.runtime = Variable("XDG_RUNTIME_DIR");
  server.password = ReadAll(Variable("BRISQUEL_NET_PASSWORD_FILE"));
  // A missing group becomes 0 and is not checked here, so a caller that means to signal it must
  // test it first.
  server.smbd_group = atoi(Variable("BRISQUEL_NET_SMBD_PGID").c_str());
  if (server.port.empty() || server.share.empty() || server.vetoed.empty() ||
      server.runtime.empty() || server.password.empty()) {
    return std::nullopt;
  }
  return server;
}

// Looks again every 20 ms until the count is as expected, and after 5 seconds returns what is
// there, so that a caller's check fails with the names in hand. A missing directory counts as no
// mounts.
std::vector<std::string> Server::Mounts(size_t expected) const {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (true) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runtime / "gvfs", error)) {
      names.push_back(entry.path().filename().string());
    }
    if (names.size() == expected || Clock::now() > deadline) return names;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Server::KeptConnections() const {
  return ReadAll(runtime / "brisquel" / "network-drives.ini");
}

void Server::UnmountAll() const {
  std::string command = "gio mount --unmount '" + Uri() + "' >/dev/null 2>&1";
  if (system(command.c_str()) != 0) {
    // Nothing was mounted there; a mount elsewhere is a test's fault and
    // shows in its own checks.
  }
  // Called for its wait alone. The kept letters are left as they are, which the test of a letter
  // without its mount relies on.
  Mounts(0);
}

void Server::Reset() const {
  UnmountAll();
  std::error_code ignored;
  for (const fs::path& directory : {share, vetoed}) {
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
      fs::remove_all(entry.path(), ignored);
    }
  }
  fs::remove(runtime / "brisquel" / "network-drives.ini", ignored);
}

// Maps each path below the directory to its bytes, and a subdirectory as "sub/" to nothing. FUSE
// renames a file deleted while still open to a .fuse_hidden name, so the walk is repeated until
// none is left or 5 seconds have passed.
std::map<std::string, std::string> ServerFiles(const fs::path& directory) {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (true) {
    std::map<std::string, std::string> files;
    bool passing = false;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(directory, error);
         !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      const std::string name = fs::relative(it->path(), directory).string();
      passing =
          passing || it->path().filename().string().starts_with(".fuse_hidden");
      if (it->is_directory(error)) {
        files[name + "/"] = "";
      } else {
        files[name] = ReadAll(it->path());
      }
    }
    if (!passing || Clock::now() > deadline) return files;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<std::string> Results(const ScriptRun& run) {
  std::vector<std::string> lines;
  std::ifstream in(run.work() / "results.txt", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The search goes on behind the inserted value, so a value that contains its own name in braces
// does not loop for ever. Names not in the list stay as they are.
std::string Fill(
    std::string text,
    const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string key = "{" + name + "}";
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

ScriptRun::ScriptRun() {
  fs::create_directories(work());
  fs::create_directories(config());
}

// Wait sets pid_ to 0 once the child is reaped, so only a run that is still unreaped is killed
// here, before its scratch directory goes.
ScriptRun::~ScriptRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string ScriptRun::Stderr() const {
  return ReadAll(scratch_.path() / "stderr.txt");
}

std::string ScriptRun::TraceText() const {
  return ReadAll(scratch_.path() / "trace.txt");
}

bool ScriptRun::Start(const std::string& name, const std::string& text,
                      const std::vector<std::string>& environment) {
  {
    std::ofstream script(work() / name, std::ios::binary);
    script << text;
  }
  return Spawn({name}, environment);
}

std::optional<int> ScriptRun::RunFile(const fs::path& script,
                                      const std::vector<std::string>& words,
                                      const std::string& answers) {
  const fs::path answers_file = scratch_.path() / "answers.txt";
  {
    std::ofstream out(answers_file, std::ios::binary);
    out << answers;
  }
  std::vector<std::string> arguments = {"--answers=" + answers_file.string(),
                                        script.string()};
  arguments.insert(arguments.end(), words.begin(), words.end());
  if (!Spawn(arguments, {})) return std::nullopt;
  return Wait();
}

bool ScriptRun::Spawn(std::vector<std::string> arguments,
                      const std::vector<std::string>& environment) {
  std::vector<std::string> argv = {
      BRISQUEL_BINARY, "--headless",
      "--trace=" + (scratch_.path() / "trace.txt").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = {
      "HOME=" + (scratch_.path() / "home").string(),
      "XDG_CONFIG_HOME=" + config().string(),
      "LC_ALL=C.UTF-8",
      "TZ=UTC",
  };
  for (const char* inherited :
       {"PATH", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "ASAN_OPTIONS",
        "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(inherited)) {
      env.push_back(std::string(inherited) + "=" + value);
    }
  }
  for (const std::string& entry : environment) {
    // The prefix keeps its "=", so "HOME=" does not also match a longer name such as "HOMEPATH=".
    // Callers must pass NAME=value: without the "=" the prefix would be empty and match every
    // variable.
    const std::string name_part = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& old) {
      return old.rfind(name_part, 0) == 0;
    });
    env.push_back(entry);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string err = (scratch_.path() / "stderr.txt").string();
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child changes directory before it loads the program, so the program's path must be
  // absolute; the script name from Start is relative to work().
  posix_spawn_file_actions_addchdir_np(&actions, work().c_str());
  std::vector<char*> c_argv = Pointers(argv), c_env = Pointers(env);
  int error = posix_spawn(&pid_, c_argv[0], &actions, nullptr, c_argv.data(),
                          c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  return error == 0;
}

// No value means either that the time ran out or that a signal ended the child. After a timeout
// pid_ is kept, so Wait can be called again and the destructor still kills the child.
std::optional<int> ScriptRun::Wait(std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = 0;
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status))
                           : std::nullopt;
}

ProcessWatch::ProcessWatch(std::string secret)
    : secret_(std::move(secret)), thread_([this] {
        while (!stop_) {
          Look();
          ++rounds_;
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }) {}

ProcessWatch::~ProcessWatch() {
  Stop();
}

// Joins before it reads seen_, which the thread fills without a lock. A second call, as from the
// destructor, finds nothing to join.
std::set<std::string> ProcessWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return seen_;
}

void ProcessWatch::Look() {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  const std::string self = std::to_string(getpid());
  while (dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    // This process holds the password itself.
    if (pid.empty() ||
        pid.find_first_not_of("0123456789") != std::string::npos ||
        pid == self) {
      continue;
    }
    for (const char* part : {"cmdline", "environ"}) {
      const fs::path path = fs::path("/proc") / pid / part;
      if (ReadAll(path).find(secret_) != std::string::npos) {
        std::string name = ReadAll(fs::path("/proc") / pid / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        seen_.insert(pid + " " + name + " (" + part + ")");
      }
    }
  }
  closedir(proc);
}

// A missing directory gives false, the same as one without the text.
bool AnyFileHolds(const fs::path& directory, std::string_view secret) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(directory, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file(error) &&
        ReadAll(it->path()).find(secret) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace brisquel::net_testing
