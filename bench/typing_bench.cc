// Typing throughput on a real X server: text sent the way SENDKEYS sends it
// into an xterm running `cat > FILE`, timed until every character has
// arrived in FILE. Once for plain ASCII, once for characters no key of a US
// layout types (each lent a spare key code while it is typed).
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/system/key_commands.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_keyboard.h"
#include "tests/x11/x11_test_support.h"

namespace {

constexpr int kAsciiCharacters = 2000;
constexpr int kForeignCharacters = 300;
constexpr auto kArrivalLimit = std::chrono::seconds(180);

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitUntil(const std::function<bool()>& done,
               const std::function<void()>& step,
               std::chrono::steady_clock::duration limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Mixed prose, digits and punctuation. '/' and '{' are left out: to SENDKEYS
// they begin a prefix and a key name, not characters.
std::string AsciiText() {
  static const char kSource[] =
      "The quick brown fox jumps over the lazy dog, 0123456789 times! "
      "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS? "
      "~@#$%^&*()_+-=[]}|\\;:'\",.<>` ";
  std::string text;
  for (int i = 0; static_cast<int>(text.size()) < kAsciiCharacters; ++i) {
    text += kSource[i % (sizeof(kSource) - 1)];
  }
  return text;
}

std::string ForeignText() {
  static const char* const kCharacters[] = {"é", "€", "ñ", "日", "本", "語"};
  std::string text;
  for (int i = 0; i < kForeignCharacters; ++i) text += kCharacters[i % 6];
  return text;
}

// An xterm running `cat > FILE`.
std::vector<std::string> CatTerminalCommand(const std::string& title,
                                            const std::filesystem::path& file) {
  return {"env",   "LC_ALL=C.UTF-8",
          "xterm", "-u8",
          "-T",    title,
          "-e",    "sh",
          "-c",    "exec cat > '" + file.string() + "'"};
}

class TypingBench {
 public:
  TypingBench(brisquel::X11Connection& connection, std::filesystem::path file)
      : desktop_(connection), keyboard_(connection), file_(std::move(file)) {}

  // Finds the xterm by its title once cat has made FILE, and gives it the
  // focus.
  bool Focus(const std::string& title) {
    brisquel::WindowHandle window{};
    bool found = WaitUntil(
        [&] {
          for (brisquel::WindowHandle candidate : desktop_.TopLevelWindows()) {
            if (desktop_.WindowText(candidate) == title) window = candidate;
          }
          return window != brisquel::WindowHandle{} &&
                 std::filesystem::exists(file_);
        },
        [&] { desktop_.Poll(); }, std::chrono::seconds(30));
    if (!found) return false;
    desktop_.SetActiveWindow(window);
    return WaitUntil([&] { return desktop_.ActiveWindow() == window; },
                     [&] { desktop_.Poll(); }, std::chrono::seconds(10));
  }

  // Types `text` and Enter; false when FILE does not come to hold what
  // was typed so far.
  bool Run(const char* name, const std::string& text, int characters) {
    expected_ += text + "\n";
    auto start = std::chrono::steady_clock::now();
    brisquel::SendKeyText(keyboard_, desktop_, text + "{ENTER}");
    bool arrived = WaitUntil([&] { return ReadFile(file_) == expected_; },
                             [&] { desktop_.Poll(); }, kArrivalLimit);
    std::chrono::duration<double> seconds =
        std::chrono::steady_clock::now() - start;
    if (!arrived) {
      std::string got = ReadFile(file_);
      fprintf(stderr,
              "typing_bench: %s: the typed text did not arrive within %lld s "
              "(%zu of %zu bytes in the file)\n",
              name, static_cast<long long>(kArrivalLimit.count()), got.size(),
              expected_.size());
      return false;
    }
    printf("typing_bench %s: %d characters in %.3f s = %.0f characters/s\n",
           name, characters, seconds.count(), characters / seconds.count());
    return true;
  }

 private:
  brisquel::X11Desktop desktop_;
  brisquel::X11Keyboard keyboard_;
  std::filesystem::path file_;
  std::string expected_;
};

int Bench() {
  std::string error;
  auto connection = brisquel::X11Connection::Open("", &error);
  if (!connection) {
    fprintf(stderr, "typing_bench: cannot open the display: %s\n",
            error.c_str());
    return 1;
  }
  const std::string id = std::to_string(getpid());
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("brisquel-typing-" + id);
  std::filesystem::remove(file);
  const std::string title = "brisquel-typing-" + id;
  int status = 1;
  {
    // xterm's complaints about fonts are no part of the figures: the peer's
    // output goes nowhere.
    brisquel::testing::Peer terminal(CatTerminalCommand(title, file));
    TypingBench bench(*connection, file);
    if (terminal.pid() <= 0) {
      fprintf(stderr, "typing_bench: cannot start xterm\n");
    } else if (!bench.Focus(title)) {
      fprintf(stderr,
              "typing_bench: the xterm did not appear or take the "
              "focus\n");
    } else if (bench.Run("ascii", AsciiText(), kAsciiCharacters) &&
               bench.Run("outside-keymap", ForeignText(), kForeignCharacters)) {
      status = 0;
    }
  }
  std::filesystem::remove(file);
  return status;
}

}  // namespace

int main() {
  if (getenv("DISPLAY") == nullptr) {
    fprintf(stderr,
            "typing_bench: needs an X display (DISPLAY is not set); run "
            "bench/run-typing-bench.sh\n");
    return 77;
  }
  return Bench();
}
