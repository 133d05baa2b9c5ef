// Window lookup and window commands on a real X server, beside the tools a
// user would otherwise script with, measured in the same run:
//  - the title lookup that ISOPEN and Activate make, over 20 windows, per
//    call, beside one `wmctrl -l` and one `xdotool search --name` process;
//  - ACTIVATE of one of two windows in turn, beside `wmctrl -a`;
//  - the vanishing-window loop: a window is found, destroyed a moment later
//    by its program, and meanwhile Activate and Move are sent to it.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "interp/window_lookup.h"
#include "tests/x11/x11_window_maker.h"

extern char** environ;

namespace {

using brisquel::FindWindowByTitle;
using brisquel::Rect;
using brisquel::WindowHandle;
using Clock = std::chrono::steady_clock;

constexpr int kWindows = 20;
constexpr int kLookups = 20000;
constexpr int kPeerCalls = 40;
constexpr int kActivations = 200;
constexpr int kVanishingRounds = 1000;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

bool WaitUntil(const std::function<bool()>& done,
               const std::function<void()>& step,
               Clock::duration limit = std::chrono::seconds(20)) {
  auto until = Clock::now() + limit;
  while (true) {
    step();
    if (done()) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs a peer tool to its end with its output thrown away; false when it
// could not be started or failed.
bool RunPeer(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int error =
      posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds per call of `call`, made `calls` times.
double PerCall(int calls, const std::function<void()>& call) {
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i) call();
  return Seconds(Clock::now() - start) / calls;
}

// Seconds per run of a peer tool; negative when it is missing or fails.
double PeerPerCall(const std::vector<std::string>& argv) {
  if (!RunPeer(argv)) return -1;
  return PerCall(kPeerCalls, [&] { RunPeer(argv); });
}

void PrintBeside(const char* what, double ours, const char* peer_name,
                 double peer) {
  if (peer < 0) {
    printf("window_bench %s: %.1f us per call (%s: not available)\n", what,
           ours * 1e6, peer_name);
    return;
  }
  double ratio = peer / ours;
  printf(
      "window_bench %s: %.1f us per call; %s: %.1f us per call; "
      "%s / ours = %.*f\n",
      what, ours * 1e6, peer_name, peer * 1e6, peer_name, ratio < 10 ? 2 : 0,
      ratio);
}

std::string Title(int i) {
  char title[32];
  snprintf(title, sizeof title, "Bench window %02d", i);
  return title;
}

class WindowBench {
 public:
  explicit WindowBench(brisquel::X11Connection& connection)
      : desktop_(connection) {}

  bool OpenWindows() {
    for (int i = 0; i < kWindows; ++i) {
      maker_.Open(Title(i), 20 + 25 * i, 20 + 15 * i);
    }
    return WaitUntil(
        [&] {
          for (int i = 0; i < kWindows; ++i) {
            WindowHandle found = FindWindowByTitle(desktop_, Title(i));
            if (found == 0 || !desktop_.IsVisible(found)) return false;
          }
          return true;
        },
        [&] { desktop_.Poll(); });
  }

  void Lookups() {
    const std::string middle = Title(kWindows / 2);
    double miss = PerCall(kLookups, [&] {
      if (FindWindowByTitle(desktop_, "No window has this title") != 0) {
        fprintf(stderr, "window_bench: a title that no window has matched\n");
      }
    });
    double hit =
        PerCall(kLookups, [&] { FindWindowByTitle(desktop_, middle); });
    double wmctrl = PeerPerCall({"wmctrl", "-l"});
    double xdotool = PeerPerCall({"xdotool", "search", "--name", middle});
    printf("window_bench: %zu top-level windows\n",
           desktop_.TopLevelWindows().size());
    PrintBeside("ISOPEN lookup, no match", miss, "wmctrl -l", wmctrl);
    PrintBeside("Activate lookup, a match", hit, "xdotool search --name",
                xdotool);
  }

  void Activations() {
    WindowHandle windows[2] = {FindWindowByTitle(desktop_, Title(3)),
                               FindWindowByTitle(desktop_, Title(4))};
    int i = 0;
    double ours = PerCall(kActivations, [&] {
      WindowHandle target =
          FindWindowByTitle(desktop_, desktop_.WindowText(windows[i++ % 2]));
      desktop_.SetActiveWindow(target);
    });
    i = 0;
    double wmctrl = -1;
    if (RunPeer({"wmctrl", "-a", Title(3)})) {
      wmctrl = PerCall(kPeerCalls, [&] {
        RunPeer({"wmctrl", "-a", Title(3 + i++ % 2)});
      });
    }
    PrintBeside("Activate", ours, "wmctrl -a", wmctrl);
  }

  // Each round's window goes 0 to 1.5 ms after the request to destroy it,
  // while Activate and Move act on it.
  bool Vanishing() {
    Clock::duration commands{};
    Clock::duration slowest{};
    auto start = Clock::now();
    for (int round = 0; round < kVanishingRounds; ++round) {
      std::string title = "Vanishing " + std::to_string(round);
      maker_.Open(title);
      WindowHandle window = 0;
      if (!WaitUntil(
              [&] {
                window = FindWindowByTitle(desktop_, title);
                return window != 0 && desktop_.IsVisible(window);
              },
              [&] { desktop_.Poll(); })) {
        fprintf(stderr, "window_bench: round %d: no window appeared\n", round);
        return false;
      }
      maker_.DestroyAfter(std::chrono::microseconds(500 * (round % 4)));
      auto before = Clock::now();
      desktop_.SetActiveWindow(window);
      Rect rect;
      if (desktop_.GetWindowRect(window, &rect)) {
        desktop_.MoveWindow(window, Rect{100, 100, 100 + rect.Width() - 1,
                                         100 + rect.Height() - 1});
      }
      commands += Clock::now() - before;
      slowest = std::max(slowest, Clock::now() - before);
      WaitUntil([&] { return !desktop_.IsWindow(window); },
                [&] { desktop_.Poll(); });
    }
    printf(
        "window_bench vanishing window: %d rounds in %.2f s; Activate and "
        "Move took %.2f s, %.2f ms per round, %.1f ms at most\n",
        kVanishingRounds, Seconds(Clock::now() - start), Seconds(commands),
        Seconds(commands) * 1e3 / kVanishingRounds, Seconds(slowest) * 1e3);
    return true;
  }

 private:
  brisquel::X11Desktop desktop_;
  brisquel::testing::WindowMaker maker_;
};

int Bench() {
  std::string error;
  auto connection = brisquel::X11Connection::Open("", &error);
  if (!connection) {
    fprintf(stderr, "window_bench: cannot open the display: %s\n",
            error.c_str());
    return 1;
  }
  WindowBench bench(*connection);
  if (!bench.OpenWindows()) {
    fprintf(stderr, "window_bench: the %d windows did not all appear\n",
            kWindows);
    return 1;
  }
  bench.Lookups();
  bench.Activations();
  return bench.Vanishing() ? 0 : 1;
}

}  // namespace

int main() {
  if (getenv("DISPLAY") == nullptr) {
    fprintf(stderr,
            "window_bench: needs an X display (DISPLAY is not set); run "
            "bench/run-window-bench.sh\n");
    return 77;
  }
  return Bench();
}
