// A peer for the X11 tests and benchmarks that opens and destroys plain
// top-level windows when told to: a forked process with an X connection of
// its own, so that a window can vanish at a moment the caller chooses while
// the desktop under test knows nothing of it.
//
// Include it after the project's headers: it brings in Xlib's macros.
#ifndef BRISQUEL_TESTS_X11_X11_WINDOW_MAKER_H_
#define BRISQUEL_TESTS_X11_X11_WINDOW_MAKER_H_

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace brisquel::testing {

class WindowMaker {
 public:
  WindowMaker() {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[1]);
      Serve(ends[0]);
    }
    close(ends[0]);
    if (pid_ < 0) {
      close(ends[1]);
      return;
    }
    commands_ = ends[1];
  }
  ~WindowMaker() {
    if (commands_ >= 0) close(commands_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  WindowMaker(const WindowMaker&) = delete;
  WindowMaker& operator=(const WindowMaker&) = delete;

  bool ok() const { return commands_ >= 0; }
  // Opens a 200 x 100 window at (x, y) titled `title` (at most 63 bytes).
  void Open(const std::string& title, int x = 60, int y = 60) {
    Command command{'o', x, y, {}};
    std::strncpy(command.title, title.c_str(), sizeof command.title - 1);
    Send(command);
  }
  // Destroys the window opened last, `delay` after the request.
  void DestroyAfter(std::chrono::microseconds delay) {
    Send(Command{'d', static_cast<int>(delay.count()), 0, {}});
  }

 private:
  struct Command {
    char what;
    int a;
    int b;
    char title[64];
  };

  void Send(const Command& command) {
    if (commands_ >= 0 &&
        write(commands_, &command, sizeof command) != sizeof command) {
      close(commands_);
      commands_ = -1;
    }
  }

  [[noreturn]] static void Serve(int commands) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) _exit(1);
    std::vector<Window> windows;
    Command command;
    while (read(commands, &command, sizeof command) == sizeof command) {
      if (command.what == 'o') {
        Window window = XCreateSimpleWindow(
            display, DefaultRootWindow(display), command.a, command.b, 200, 100,
            0, BlackPixel(display, DefaultScreen(display)),
            WhitePixel(display, DefaultScreen(display)));
        XStoreName(display, window, command.title);
        XMapWindow(display, window);
        windows.push_back(window);
      } else if (command.what == 'd' && !windows.empty()) {
        if (command.a > 0) usleep(static_cast<useconds_t>(command.a));
        XDestroyWindow(display, windows.back());
        windows.pop_back();
      }
      XFlush(display);
    }
    XCloseDisplay(display);
    _exit(0);
  }

  pid_t pid_ = -1;
  int commands_ = -1;
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_X11_X11_WINDOW_MAKER_H_
