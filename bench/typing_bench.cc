// Typing on a real X server, beside its peers in the same run: text sent the
// way SENDKEYS sends it (in key texts of at most 255 bytes, by one keyboard
// for all runs of a text, as one script typing it again and again would),
// `xdotool type --delay 0`, and a
// raw XTest loop that presses each key of a precomputed table (the limit of
// the server and the terminal). Everything goes into an xterm running
// `cat > FILE`; a run counts when FILE has come to hold exactly what was
// typed, and its time runs until then.
//
// Three texts: ASCII; German text with AltGr characters (on a German
// layout); text of 40 different characters outside the keymap (Cyrillic,
// Greek, CJK, emoji) among words. Afterwards: how long the window manager
// takes to answer an activation.
//
//   typing_bench [RUNS]     RUNS of each text by SENDKEYS (default 100)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/utf8_codec.h"
#include "commands/system/key_commands.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr auto kArrivalLimit = std::chrono::seconds(60);
// How many runs the peers make of each text; xdotool needs about ten
// seconds for the text outside the keymap.
constexpr int kAsciiPeerRuns = 5;
constexpr int kForeignPeerRuns = 2;
// Goals.
constexpr double kAsciiRate = 15000;
constexpr double kAsciiShareOfRaw = 0.5;
constexpr double kForeignRate = 330;
constexpr double kActivationMs = 50;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t CountCharacters(const std::string& text) {
  size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

bool WaitUntil(const std::function<bool()>& done,
               const std::function<void()>& step, Clock::duration limit) {
  auto until = Clock::now() + limit;
  while (true) {
    step();
    if (done()) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// ASCII prose, digits and punctuation ('/' and '{' are left out: to
// SENDKEYS they begin a prefix and a key name).
std::string AsciiText() {
  static const char kSource[] =
      "The quick brown fox jumps over the lazy dog, 0123456789 times! "
      "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS? "
      "~@#$%^&*()_+-=[]}|\\;:'\",.<>` ";
  std::string text;
  for (int i = 0; text.size() < 2000; ++i) {
    text += kSource[i % (sizeof(kSource) - 1)];
  }
  return text;
}

// German words with umlauts and the AltGr characters of a German layout.
std::string GermanText() {
  static const char* const kWords[] = {"Zw\xC3\xB6lf",
                                       "Boxk\xC3\xA4mpfer",
                                       "jagen",
                                       "Viktor",
                                       "quer",
                                       "\xC3\xBC"
                                       "ber",
                                       "den",
                                       "gro\xC3\x9F"
                                       "en",
                                       "Sylter",
                                       "Deich",
                                       "mail@example.de",
                                       "5\xE2\x82\xAC",
                                       "{a}",
                                       "[b]",
                                       "a\\b",
                                       "x|y",
                                       "~z",
                                       "10\xC2\xB5m",
                                       "m\xC2\xB2",
                                       "m\xC2\xB3"};
  std::string text;
  for (int i = 0; CountCharacters(text) < 500; ++i) {
    text += kWords[i % (sizeof kWords / sizeof kWords[0])];
    text += ' ';
  }
  return text;
}

// 300 characters: 40 different ones no US or German key types, in words.
std::string ForeignText() {
  static const std::u32string kCharacters =
      U"жщыэюяъфцчαβγδεζηθλπ日本語中文字漢東京山😀🎉🚀🌍🍕🐍💡🔥🎵✨";
  std::string text;
  for (int i = 0; CountCharacters(text) < 300; ++i) {
    char32_t c = kCharacters[(i * 7) % kCharacters.size()];
    brisquel::AppendUtf8(c, &text);
    if (i % 6 == 5) text += ' ';
  }
  return text;
}

// The text as a key text for SENDKEYS: the braces escaped, cut into pieces
// of at most 255 bytes that split no character.
std::vector<std::string> KeyTexts(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (size_t pos = 0; pos < text.size();) {
    brisquel::DecodedChar c = brisquel::DecodeUtf8(text, pos);
    std::string piece = text.substr(pos, c.length);
    if (piece == "{" || piece == "/") piece = "/" + piece;
    if (pieces.back().size() + piece.size() > 255) pieces.emplace_back();
    pieces.back() += piece;
    pos += c.length;
  }
  return pieces;
}

// A program run to its end with its output thrown away.
int RunProgram(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) ==
      0) {
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// Presses the keys of a text through XTest on a connection of its own, from
// a table made beforehand: plain and shifted keys only (ASCII).
class RawTyper {
 public:
  RawTyper() : display_(XOpenDisplay(nullptr)) {
    shift_ = XKeysymToKeycode(display_, XK_Shift_L);
    for (char32_t c = 0x20; c < 0x7F; ++c) Learn(c);
    Learn('\n');
  }
  ~RawTyper() { XCloseDisplay(display_); }
  void Type(const std::string& text) {
    for (char c : text) {
      auto found = keys_.find(static_cast<char32_t>(c));
      if (found == keys_.end()) continue;
      auto [code, shifted] = found->second;
      if (shifted) XTestFakeKeyEvent(display_, shift_, True, CurrentTime);
      XTestFakeKeyEvent(display_, code, True, CurrentTime);
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
      if (shifted) XTestFakeKeyEvent(display_, shift_, False, CurrentTime);
    }
    XFlush(display_);
  }

 private:
  void Learn(char32_t c) {
    KeySym sym = c == '\n' ? XK_Return : brisquel::KeysymOfCharacter(c);
    KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) return;
    bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
    keys_[c] = {code, shifted};
  }

  Display* display_;
  KeyCode shift_ = 0;
  std::map<char32_t, std::pair<KeyCode, bool>> keys_;
};

// Of the exact runs: characters and time. Of all runs: the characters
// that arrived right and the time until nothing more came.
struct Figures {
  int runs = 0;
  int exact = 0;
  size_t characters = 0;
  double seconds = 0;
  size_t arrived = 0;
  double all_seconds = 0;
  double Rate() const { return seconds > 0 ? characters / seconds : 0; }
  double ArrivedRate() const {
    return all_seconds > 0 ? arrived / all_seconds : 0;
  }
};

std::u32string Decode(const std::string& text) {
  std::u32string characters;
  for (size_t pos = 0; pos < text.size();) {
    brisquel::DecodedChar c = brisquel::DecodeUtf8(text, pos);
    characters += c.code_point;
    pos += std::max<size_t>(c.length, 1);
  }
  return characters;
}

// How many characters of `expected` arrived, in order, in `got`: the
// longest sequence the two share, so that a lost or doubled character
// costs one, not the rest of the text.
size_t CharactersRight(const std::string& got, const std::string& expected) {
  const std::u32string a = Decode(got), b = Decode(expected);
  std::vector<size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
  for (char32_t c : a) {
    for (size_t j = 0; j < b.size(); ++j) {
      next[j + 1] = c == b[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
    }
    row.swap(next);
  }
  return row[b.size()];
}

class TypingBench {
 public:
  TypingBench(brisquel::X11Connection& connection, std::filesystem::path file)
      : connection_(connection), desktop_(connection), file_(std::move(file)) {}

  brisquel::X11Desktop& desktop() { return desktop_; }

  // The window titled `title` once it is listed, is active and has the
  // keyboard focus; `ready` says when its program is ready for input.
  brisquel::WindowHandle Activate(const std::string& title,
                                  const std::function<bool()>& ready) {
    brisquel::WindowHandle window{};
    bool found = WaitUntil(
        [&] {
          for (brisquel::WindowHandle candidate : desktop_.TopLevelWindows()) {
            if (desktop_.WindowText(candidate) == title &&
                desktop_.IsVisible(candidate)) {
              window = candidate;
            }
          }
          return window != brisquel::WindowHandle{} && ready();
        },
        [&] { desktop_.Poll(); }, std::chrono::seconds(30));
    if (!found) return {};
    bool focused = WaitUntil(
        [&] {
          return desktop_.ActiveWindow() == window &&
                 desktop_.FocusWindow() == window;
        },
        [&] {
          desktop_.SetActiveWindow(window);
          desktop_.Poll();
        },
        std::chrono::seconds(10));
    return focused ? window : brisquel::WindowHandle{};
  }

  // One run of `type`; the file must grow by exactly `text` and a newline.
  // A run that falls short ends when nothing has come for a second.
  void Run(const std::string& text, const std::function<void()>& type,
           Figures* figures, bool report = false) {
    const std::string before = ReadFile(file_);
    const std::string expected = text + "\n";
    auto start = Clock::now();
    type();
    std::string got;
    auto last_growth = Clock::now();
    auto end = last_growth;
    while (true) {
      desktop_.Poll();
      std::string now = ReadFile(file_).substr(before.size());
      if (now.size() != got.size()) {
        got = std::move(now);
        last_growth = end = Clock::now();
      }
      if (got.size() >= expected.size()) break;
      if (Clock::now() - last_growth > std::chrono::seconds(1) ||
          Clock::now() - start > kArrivalLimit) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = Seconds(end - start).count();
    ++figures->runs;
    figures->arrived += CharactersRight(got, expected);
    figures->all_seconds += seconds;
    if (got == expected) {
      ++figures->exact;
      figures->characters += CountCharacters(expected);
      figures->seconds += seconds;
    } else if (report) {
      size_t same = 0;
      while (same < got.size() && same < expected.size() &&
             got[same] == expected[same]) {
        ++same;
      }
      fprintf(stderr,
              "typing_bench: run %d not exact from byte %zu: got \"%.40s\", "
              "expected \"%.40s\"\n",
              figures->runs, same, got.c_str() + std::min(same, got.size()),
              expected.c_str() + same);
    }
    if (got != expected && !got.ends_with("\n")) {
      // A line of its own for what follows.
      RunProgram({"xdotool", "key", "Return"});
      WaitUntil([&] { return ReadFile(file_).ends_with("\n"); },
                [&] { desktop_.Poll(); }, std::chrono::seconds(5));
    }
  }

  // How long the window manager takes to make `window` active when asked
  // as a pager asks, in milliseconds; a very large figure when it does not.
  double ActivationMs(Display* display, brisquel::WindowHandle handle) {
    const Window window = desktop_.XWindow(handle);
    const Window root = DefaultRootWindow(display);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = active;
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;  // from a pager
    message.xclient.data.l[1] = CurrentTime;
    auto start = Clock::now();
    XSendEvent(display, root, False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
    bool done = WaitUntil(
        [&] {
          Atom type = None;
          int format = 0;
          unsigned long count = 0, after = 0;
          unsigned char* data = nullptr;
          Window now = None;
          if (XGetWindowProperty(display, root, active, 0, 1, False, XA_WINDOW,
                                 &type, &format, &count, &after,
                                 &data) == Success &&
              data != nullptr) {
            if (count == 1) now = *reinterpret_cast<Window*>(data);
            XFree(data);
          }
          return now == window;
        },
        [] {}, std::chrono::seconds(5));
    return done
               ? std::chrono::duration<double, std::milli>(Clock::now() - start)
                     .count()
               : 1e9;
  }

  // The keyboard of one script: made at the first run of a text, kept for
  // the others, given back (with every key code it lent) by EndScript.
  void SendKeys(const std::string& text) {
    if (!keyboard_) {
      keyboard_ = std::make_unique<brisquel::X11Keyboard>(connection_);
    }
    for (const std::string& piece : KeyTexts(text)) {
      brisquel::SendKeyText(*keyboard_, desktop_, piece);
    }
    brisquel::SendKeyText(*keyboard_, desktop_, "{ENTER}");
  }
  void EndScript() { keyboard_.reset(); }

 private:
  brisquel::X11Connection& connection_;
  brisquel::X11Desktop desktop_;
  std::filesystem::path file_;
  std::unique_ptr<brisquel::X11Keyboard> keyboard_;
};

void Print(const char* text, const char* who, const Figures& figures) {
  if (figures.exact == figures.runs) {
    printf("typing_bench %-15s %-9s %3d/%-3d runs exact  %8.0f characters/s\n",
           text, who, figures.exact, figures.runs, figures.Rate());
  } else {
    printf(
        "typing_bench %-15s %-9s %3d/%-3d runs exact  %8.0f characters/s "
        "that arrived right\n",
        text, who, figures.exact, figures.runs, figures.ArrivedRate());
  }
}

double RateOf(const Figures& figures) {
  return figures.exact == figures.runs ? figures.Rate() : figures.ArrivedRate();
}

// The slowest of `count` activations back and forth between two windows.
double SlowestActivation(TypingBench& bench, brisquel::WindowHandle a,
                         brisquel::WindowHandle b, int count = 10) {
  Display* display = XOpenDisplay(nullptr);
  double slowest = 0;
  for (int i = 0; i < count; ++i) {
    slowest = std::max(slowest, bench.ActivationMs(display, i % 2 ? a : b));
  }
  XCloseDisplay(display);
  return slowest;
}

bool Check(const char* goal, bool met) {
  printf("typing_bench goal: %-58s %s\n", goal, met ? "met" : "MISSED");
  return met;
}

std::vector<std::string> CatTerminal(const std::string& title,
                                     const std::filesystem::path& file) {
  return {"env",   "LC_ALL=C.UTF-8",
          "xterm", "-u8",
          "-T",    title,
          "-e",    "sh",
          "-c",    "exec cat > '" + file.string() + "'"};
}

int Bench(int runs) {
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
  const std::string other_title = "brisquel-other-" + id;
  bool met = true;
  {
    // xterm's complaints about fonts are no part of the figures.
    brisquel::testing::Peer terminal(CatTerminal(title, file));
    brisquel::testing::Peer other({"xterm", "-T", other_title});
    TypingBench bench(*connection, file);
    brisquel::WindowHandle other_window =
        bench.Activate(other_title, [] { return true; });
    brisquel::WindowHandle window =
        bench.Activate(title, [&] { return std::filesystem::exists(file); });
    if (terminal.pid() <= 0 || window == brisquel::WindowHandle{} ||
        other_window == brisquel::WindowHandle{}) {
      fprintf(stderr,
              "typing_bench: the xterm did not appear or take the focus\n");
      return 1;
    }
    const double before_ms = SlowestActivation(bench, window, other_window);
    bench.Activate(title, [] { return true; });
    RawTyper raw;
    struct Text {
      const char* name;
      std::string text;
      const char* layout;
      int peer_runs;
      bool raw;             // the raw XTest loop types it too (ASCII)
      bool keymap_changes;  // xdotool changes the keymap to type it
    };
    const Text texts[] = {
        {"ascii", AsciiText(), "us", kAsciiPeerRuns, true, false},
        {"german-altgr", GermanText(), "de", kAsciiPeerRuns, false, false},
        {"outside-keymap", ForeignText(), "us", kForeignPeerRuns, false, true},
    };
    std::map<std::string, std::map<std::string, Figures>> figures;
    auto report = [&](const Text& text) {
      Figures& ours = figures[text.name]["SENDKEYS"];
      Figures& xdotool = figures[text.name]["xdotool"];
      Figures& raw_figures = figures[text.name]["raw XTest"];
      Print(text.name, "SENDKEYS", ours);
      Print(text.name, "xdotool", xdotool);
      if (text.raw) Print(text.name, "raw XTest", raw_figures);
      if (RateOf(xdotool) > 0) {
        printf("typing_bench %-15s SENDKEYS / xdotool   = %.2f\n", text.name,
               RateOf(ours) / RateOf(xdotool));
      }
      if (text.raw && RateOf(raw_figures) > 0) {
        printf("typing_bench %-15s SENDKEYS / raw XTest = %.2f\n", text.name,
               RateOf(ours) / RateOf(raw_figures));
      }
      met = Check((std::string(text.name) + ": every run exact").c_str(),
                  ours.exact == ours.runs) &&
            met;
    };
    auto xdotool_run = [&](const Text& text) {
      bench.Run(
          text.text,
          [&] {
            RunProgram(
                {"xdotool", "type", "--delay", "0", "--", text.text + "\n"});
          },
          &figures[text.name]["xdotool"]);
    };
    for (const Text& text : texts) {
      RunProgram({"setxkbmap", text.layout});
      bench.Activate(title, [] { return true; });
      // Round robin while the peers run, so the machine's ups and downs
      // fall on all of them. xdotool types each character outside the
      // keymap by changing the keymap twice, which can leave the window
      // manager unable to answer for a long time: it types that text only
      // after the window manager has been timed.
      for (int run = 0; run < runs; ++run) {
        bench.Run(
            text.text, [&] { bench.SendKeys(text.text); },
            &figures[text.name]["SENDKEYS"], true);
        if (!text.keymap_changes && run < text.peer_runs) {
          xdotool_run(text);
          if (text.raw) {
            bench.Run(
                text.text, [&] { raw.Type(text.text + "\n"); },
                &figures[text.name]["raw XTest"]);
          }
        }
      }
      bench.EndScript();
    }
    // Right after the runs the window manager may still be busy with the
    // last keymap changes (openbox takes about a tenth of a second for
    // each); a second later it must answer as fast as before.
    const double right_after_ms =
        SlowestActivation(bench, window, other_window, 1);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double after_ms = SlowestActivation(bench, window, other_window);
    RunProgram({"setxkbmap", "us"});
    bench.Activate(title, [] { return true; });
    for (const Text& text : texts) {
      if (!text.keymap_changes) continue;
      for (int run = 0; run < text.peer_runs; ++run) xdotool_run(text);
    }
    for (const Text& text : texts) report(text);
    const Figures& ascii = figures["ascii"]["SENDKEYS"];
    const double raw_rate = figures["ascii"]["raw XTest"].Rate();
    met = Check("ascii: >= 15000 characters/s or >= 0.5 x raw XTest",
                ascii.Rate() >= kAsciiRate ||
                    ascii.Rate() >= kAsciiShareOfRaw * raw_rate) &&
          met;
    met = Check("outside-keymap: >= 330 characters/s",
                figures["outside-keymap"]["SENDKEYS"].Rate() >= kForeignRate) &&
          met;
    printf(
        "typing_bench window manager: slowest of 10 activations %.1f ms "
        "before the runs, %.1f ms a second after them (the first one "
        "right after: %.1f ms)\n",
        before_ms, after_ms, right_after_ms);
    met = Check("the window manager answers an activation within 50 ms",
                after_ms <= kActivationMs) &&
          met;
  }
  std::filesystem::remove(file);
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (getenv("DISPLAY") == nullptr) {
    fprintf(stderr,
            "typing_bench: needs an X display (DISPLAY is not set); run "
            "bench/run-typing-bench.sh\n");
    return 77;
  }
  int runs = argc > 1 ? atoi(argv[1]) : 100;
  if (runs < 1) {
    fprintf(stderr, "usage: typing_bench [RUNS]\n");
    return 64;
  }
  return Bench(runs);
}
