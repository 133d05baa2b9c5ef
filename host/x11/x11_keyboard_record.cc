/*
 * Keeps a note on disk of the key codes a running process has bound to keysyms, so that a later
 * run can give back what an earlier one left behind. The first Add() creates and locks a file
 * named after the process, later calls append to it, and Clear() or the destructor removes it. The
 * lock is held as long as the file is open and serves as the sign of life: TakeLeftovers() only
 * takes notes it can lock itself.
 */
#include "host/x11/x11_keyboard_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace brisquel {
namespace {

constexpr char kPrefix[] = "keycodes.";
// A note holds at most a few hundred lines; anything larger is no note.
constexpr size_t kMaxNoteBytes = 64 * 1024;

// Our own directory only: not a link, owned by us, closed to others.
bool PrivateDirectory(const std::string& directory) {
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  // lstat looks at the name itself, so a link fails the directory test. The mask 077 refuses any
  // group or other access: 0700 passes, 0755 does not.
  return lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A short write goes round again from where it stopped; a result of 0 ends the loop, which
    // could otherwise spin without progress.
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string X11KeyboardRecord::DefaultDirectory() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  // An empty result turns recording off: Add() then succeeds without writing and TakeLeftovers()
  // returns at once.
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::string(runtime) + "/brisquel";
}

std::string X11KeyboardRecord::DisplayKey(const std::string& display_name) {
  size_t colon = display_name.rfind(':');
  if (colon == std::string::npos) return display_name;
  std::string host = display_name.substr(0, colon);
  if (host == "unix") host.clear();
  // Drops the screen number, since screens of one display share a keymap: "unix:0.1" becomes ":0".
  // The search starts at the colon so that dots in a host name survive, as in "a.b:1.0", which
  // gives "a.b:1".
  size_t dot = display_name.find('.', colon);
  return host + display_name.substr(colon, dot == std::string::npos
                                               ? std::string::npos
                                               : dot - colon);
}

X11KeyboardRecord::X11KeyboardRecord(std::string directory,
                                     std::string display_key)
    : directory_(std::move(directory)), display_key_(std::move(display_key)) {}

X11KeyboardRecord::~X11KeyboardRecord() {
  Clear();
}

bool X11KeyboardRecord::Add(const std::vector<Binding>& bindings) {
  if (directory_.empty()) return true;
  std::string text;
  if (fd_ < 0) {
    if (!PrivateDirectory(directory_)) return false;
    path_ = directory_ + "/" + kPrefix + std::to_string(getpid());
    // O_CLOEXEC matters for the lock too: a program started from here would otherwise inherit the
    // descriptor and keep the lock after this process ends.
    fd_ = open(path_.c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
               0600);
    if (fd_ < 0) return false;
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
      return false;
    }
    text = "display " + display_key_ + "\n";
  }
  for (const Binding& binding : bindings) {
    char line[32];
    std::snprintf(line, sizeof line, "%u %lx\n", binding.keycode,
                  binding.keysym);
    text += line;
  }
  return WriteAll(fd_, text);
}

void X11KeyboardRecord::Clear() {
  if (fd_ < 0) return;
  // The name goes while the lock is still held; the other way round, a starting process could find
  // the note unlocked and take it for a leftover.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

bool X11KeyboardRecord::ReadNote(int fd, const std::string& display_key,
                                 std::vector<Binding>* bindings) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || text.size() + static_cast<size_t>(got) > kMaxNoteBytes) {
      return false;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  std::istringstream lines(text);
  std::string line;
  // A note for another display fails here and is left in place for a run on that display.
  if (!std::getline(lines, line) || line != "display " + display_key) {
    return false;
  }
  // The set drops repeated lines and sorts by key code, but keeps one key code with two different
  // keysyms as two bindings.
  std::set<std::pair<unsigned, unsigned long>> seen;
  while (std::getline(lines, line)) {
    unsigned keycode = 0;
    unsigned long keysym = 0;
    char rest = 0;
    // The trailing %c catches extra text: "200 20ac" yields 2 fields, "200 20acz" yields 3 and is
    // skipped. The range check makes the later narrowing to unsigned char lossless.
    if (std::sscanf(line.c_str(), "%u %lx%c", &keycode, &keysym, &rest) == 2 &&
        keycode >= 8 && keycode <= 255) {
      seen.insert({keycode, keysym});
    }
  }
  bindings->clear();
  for (const auto& [keycode, keysym] : seen) {
    bindings->push_back({static_cast<unsigned char>(keycode), keysym});
  }
  return true;
}

void X11KeyboardRecord::TakeLeftovers(
    const std::string& directory, const std::string& display_key,
    const std::function<void(const std::vector<Binding>&)>& give_back) {
  if (directory.empty()) return;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind(kPrefix, 0) == 0) names.push_back(name);
  }
  closedir(dir);
  // Names are gathered before any file is removed, so the directory does not change under readdir.
  for (const std::string& name : names) {
    std::string path = directory + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    std::vector<Binding> bindings;
    // A lock that is free means the run that wrote the note has ended.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ReadNote(fd, display_key, &bindings)) {
      // Given back first, removed second: if this process dies in the callback, the note remains
      // for the next run. The lock is held until the close below, keeping other runs off the same
      // note meanwhile.
      give_back(bindings);
      unlink(path.c_str());
    }
    close(fd);
  }
}

}  // namespace brisquel
