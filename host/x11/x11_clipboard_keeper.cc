// The background clipboard owner.
#include "host/x11/x11_clipboard_keeper.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/x11/x11_clipboard_serve.h"
#include "host/x11/x11_connection.h"

extern char** environ;

namespace brisquel {
namespace {

constexpr int kReadyDescriptor = 3;
constexpr char kProcessTitle[] = "brisquel: clipboard";
constexpr int kStartLimitMilliseconds = 5000;

// Xlib would call exit(), which runs the handlers the program registered;
// the keeper has nothing to clean up.
int EndOnLostServer(Display*) {
  _exit(0);
}

// Leaves the keeper with /dev/null as its standard descriptors and the
// ready pipe as descriptor 3, in its own session without the program's
// signal handlers.
void Detach(int ready) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    signal(signal_number, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int null = open("/dev/null", O_RDWR);
  if (null < 0) _exit(1);
  for (int standard = 0; standard < 3; ++standard) dup2(null, standard);
  if (ready != kReadyDescriptor) dup2(ready, kReadyDescriptor);
  if (close_range(kReadyDescriptor + 1, ~0u, 0) != 0) {
    // Kernels before 5.9: one by one, up to the limit.
    long open_max = sysconf(_SC_OPEN_MAX);
    for (long fd = kReadyDescriptor + 1; fd < (open_max > 0 ? open_max : 1024);
         ++fd) {
      close(static_cast<int>(fd));
    }
  }
  if (chdir("/") != 0) _exit(1);
}

// Where the kernel keeps the command line and the environment of this
// process (fields 48 to 51 of /proc/self/stat); false when it does not say.
bool ReadArgumentArea(unsigned long* start, unsigned long* end) {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return false;
  // After the name comes field 3.
  std::istringstream fields(line.substr(name_end + 2));
  std::string field;
  unsigned long area[4] = {};
  for (int number = 3; number <= 51 && fields >> field; ++number) {
    if (number >= 48)
      area[number - 48] = std::strtoul(field.c_str(), nullptr, 10);
  }
  // Arguments, then the environment right after them.
  if (area[0] == 0 || area[1] < area[0] || area[2] != area[1] ||
      area[3] <= area[2]) {
    return false;
  }
  *start = area[0];
  *end = area[3];
  return true;
}

// Makes ps show the keeper as kProcessTitle instead of the command line of
// the run that started it: the strings the kernel reads it from are
// overwritten in place. The environment lives there too, so its strings
// are moved out first (Xlib still reads DISPLAY and XAUTHORITY).
void ShowTitleInPs() {
  prctl(PR_SET_NAME, kProcessTitle, 0, 0, 0);  // kept to its first 15 bytes
  unsigned long start = 0;
  unsigned long end = 0;
  if (!ReadArgumentArea(&start, &end)) return;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    char* copy = strdup(*variable);
    if (copy == nullptr) return;
    *variable = copy;
  }
  char* area = reinterpret_cast<char*>(start);
  size_t size = end - start;
  std::memset(area, 0, size);
  std::memcpy(area, kProcessTitle,
              std::min(size - 1, sizeof kProcessTitle - 1));
}

void Serve(X11Connection& x, const ClipboardAtoms& atoms, XWindowId window,
           const std::string& text) {
  while (true) {
    XEvent event;
    XNextEvent(x.display(), &event);
    if (event.type == SelectionRequest &&
        event.xselectionrequest.owner == window) {
      AnswerSelectionRequest(x, atoms, event, text);
    } else if (event.type == SelectionClear &&
               event.xselectionclear.window == window) {
      return;
    }
  }
}

[[noreturn]] void RunKeeper(int ready, const std::string& display_name,
                            const std::string& text) {
  Detach(ready);
  ShowTitleInPs();
  std::string error;
  std::unique_ptr<X11Connection> x = X11Connection::Open(display_name, &error);
  if (!x) _exit(1);
  XSetIOErrorHandler(EndOnLostServer);
  ClipboardAtoms atoms(*x);
  Display* d = x->display();
  Window window = XCreateSimpleWindow(d, x->root(), -10, -10, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, atoms.clipboard, window, CurrentTime);
  if (XGetSelectionOwner(d, atoms.clipboard) != window) _exit(1);
  pid_t self = getpid();
  if (write(kReadyDescriptor, &self, sizeof self) != sizeof self) _exit(1);
  close(kReadyDescriptor);
  Serve(*x, atoms, window, text);
  _exit(0);
}

// The keeper's process id from the pipe, 0 when it ends or stays silent.
pid_t AwaitReady(int ready) {
  pid_t keeper = 0;
  pollfd wait{ready, POLLIN, 0};
  int got = 0;
  do {
    got = poll(&wait, 1, kStartLimitMilliseconds);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return 0;
  if (read(ready, &keeper, sizeof keeper) != sizeof keeper) return 0;
  return keeper;
}

}  // namespace

pid_t StartClipboardKeeper(const std::string& display_name,
                           const std::string& text) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return 0;
  pid_t middle = fork();
  if (middle == 0) {
    // The middle process only makes the keeper an orphan that init reaps,
    // so no zombie is left to a program that goes on running.
    close(pipe_ends[0]);
    setsid();
    pid_t keeper = fork();
    if (keeper == 0) RunKeeper(pipe_ends[1], display_name, text);
    _exit(keeper < 0 ? 1 : 0);
  }
  close(pipe_ends[1]);
  pid_t keeper = 0;
  if (middle > 0) {
    waitpid(middle, nullptr, 0);
    keeper = AwaitReady(pipe_ends[0]);
  }
  close(pipe_ends[0]);
  return keeper;
}

}  // namespace brisquel
