#include "host/posix/posix_program_loader.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace brisquel {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

// What a backslash outside quotes makes plain.
bool IsEscapable(char c) {
  return c == '"' || c == '\'' || c == '\\' || IsBlank(c);
}

// Appends the text of the quoted part that starts at `*pos` (on its opening
// quote) and moves `*pos` past its closing quote. False when it is not
// closed.
bool ReadQuoted(std::string_view line, size_t* pos, std::string* word) {
  char quote = line[*pos];
  for (size_t i = *pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == quote) {
      *pos = i + 1;
      return true;
    }
    if (quote == '"' && c == '\\' && i + 1 < line.size() &&
        (line[i + 1] == '"' || line[i + 1] == '\\')) {
      c = line[++i];
    }
    *word += c;
  }
  return false;
}

// A program name that holds a directory or a drive is a path to resolve;
// a bare name is looked up on PATH.
bool NamesPath(std::string_view program) {
  if (program.find_first_of("/\\") != std::string_view::npos) return true;
  return program.size() >= 2 && program[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(program[0]));
}

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null",
                                     O_RDONLY, 0);
    posix_spawnattr_init(&attributes_);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    // Whatever we ignore or catch, the program starts with the defaults.
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM,
                       SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2}) {
      sigaddset(&signals, signal);
    }
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#else
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes_, 0);
#endif
    posix_spawnattr_setflags(&attributes_, flags);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const {
    return &actions_;
  }
  const posix_spawnattr_t* attributes() const {
    return &attributes_;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

void* WaitFor(void* pid) {
  pid_t child = static_cast<pid_t>(reinterpret_cast<intptr_t>(pid));
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

// Waits for the one process on a detached thread of its own, so that the
// script goes on at once and the process leaves no zombie. Should no thread
// be had, the process stays a zombie until we end: harmless, and better
// than blocking the script.
void Reap(pid_t pid) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // Waiting needs next to no stack.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  pthread_create(&thread, &attributes, WaitFor,
                 reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
  pthread_attr_destroy(&attributes);
}

// The system's words for `error` unless `reason` gives ours.
StartResult NotStarted(int error, std::string reason = {}) {
  return {false, error, 0, reason.empty() ? std::strerror(error) : reason};
}

}  // namespace

bool SplitCommandLine(std::string_view command_line,
                      std::vector<std::string>* words) {
  words->clear();
  std::string word;
  bool in_word = false;
  size_t i = 0;
  while (i < command_line.size()) {
    char c = command_line[i];
    if (IsBlank(c)) {
      if (in_word) words->push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    if (c == '"' || c == '\'') {
      if (!ReadQuoted(command_line, &i, &word)) {
        words->clear();
        return false;
      }
    } else if (c == '\\' && i + 1 < command_line.size() &&
               IsEscapable(command_line[i + 1])) {
      word += command_line[i + 1];
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  if (in_word) words->push_back(std::move(word));
  return true;
}

std::vector<std::string> EnvironmentWith(
    char* const* base,
    const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::string> environment;
  for (char* const* entry = base; entry != nullptr && *entry != nullptr;
       ++entry) {
    environment.emplace_back(*entry);
  }
  for (const auto& [name, value] : additions) {
    std::string prefix = name + "=";
    bool set = false;
    for (const std::string& entry : environment) {
      if (entry.compare(0, prefix.size(), prefix) == 0) set = true;
    }
    if (!set) environment.push_back(prefix + value);
  }
  return environment;
}

StartResult PosixProgramLoader::Start(std::string_view command_line,
                                      ShowCommand /*show*/) {
  std::vector<std::string> words;
  if (!SplitCommandLine(command_line, &words)) {
    return NotStarted(EINVAL, "a quotation mark is not closed");
  }
  if (words.empty()) {
    return NotStarted(ENOENT, "the command line names no program");
  }
  if (NamesPath(words[0])) {
    words[0] = files_.ResolvePath(words[0]);
    if (words[0].empty()) return NotStarted(ENOENT);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  std::vector<char*> envp;
  if (accessibility_ != nullptr) {
    environment =
        EnvironmentWith(environ, accessibility_->ProgramEnvironment());
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  SpawnSettings settings;
  pid_t pid = 0;
  int error =
      posix_spawnp(&pid, argv[0], settings.actions(), settings.attributes(),
                   argv.data(), envp.empty() ? environ : envp.data());
  if (error != 0) return NotStarted(error);
  Reap(pid);
  return {true, 0, static_cast<long>(pid), {}};
}

}  // namespace brisquel
