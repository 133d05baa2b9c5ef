// The clipboard on a real X server, against xclip as the other program:
// texts it set read back, texts we set read by it while we run and after
// we have gone, and the background owner that keeps them.
#include "host/x11/x11_clipboard.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/x11/x11_clipboard_serve.h"
#include "host/x11/x11_connection.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::WaitUntil;
using testing::X11Test;

TEST(X11ClipboardTextTest, LinesAndCharactersConvertBothWays) {
  struct Case {
    std::string script;
    std::string x11;
  };
  const Case to_x11[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      {"lone\rcr and lone\nlf", "lone\rcr and lone\nlf"},
      {std::string("cut\0here", 8), "cut"},
      {"\r\n\r\n", "\n\n"},
  };
  for (const Case& c : to_x11) EXPECT_EQ(ToX11Text(c.script), c.x11);
  const Case from_x11[] = {
      {"one\r\ntwo\r\n", "one\ntwo\n"},
      // A text that already has CR LF lines keeps them, not CR CR LF.
      {"dos\r\nlines\r\n", "dos\r\nlines\r\n"},
      {"\r\n\r\n", "\n\n"},
      {"no end", "no end"},
  };
  for (const Case& c : from_x11) EXPECT_EQ(FromX11Text(c.x11), c.script);

  EXPECT_EQ(Latin1ToUtf8("caf\xe9 \xff"), "café ÿ");
  EXPECT_EQ(Utf8ToLatin1("café ÿ"), "caf\xe9 \xff");
  EXPECT_EQ(Utf8ToLatin1("5 € and \xc3"), "5 ? and ?");
}

// Sets the clipboard through xclip, which stays in the background to serve
// it until another program takes it (so its output must not be a pipe that
// we wait on).
void XclipSet(const std::string& text, const std::string& target = "") {
  std::string path = std::string(getenv("HOME")) + "/xclip-input";
  std::ofstream(path, std::ios::binary) << text;
  Output("xclip -selection clipboard " +
         (target.empty() ? "" : "-t " + target + " ") + path + " >/dev/null");
}

class X11ClipboardTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    int found = -1;
    Output("command -v xclip", &found);
    ASSERT_EQ(found, 0) << "xclip is missing (Debian package: xclip); run "
                           "tools/install-deps.sh";
    clipboard_ = std::make_unique<X11Clipboard>(*connection_);
  }

  // What `command` prints, run while our own events are served (it may
  // ask us for the clipboard).
  std::string OutputWhileServing(const std::string& command) {
    std::string text;
    std::atomic<bool> done = false;
    std::thread peer([&] {
      text = Output(command);
      done = true;
    });
    WaitUntil([&] { return done.load(); },
              [&] { connection_->ProcessEvents(); });
    peer.join();
    return text;
  }

  // Waits until xclip's text has arrived and returns what we read.
  std::string AwaitText(const std::string& expected) {
    std::string text;
    WaitUntil([&] {
      return clipboard_->GetText(&text) == ClipboardStatus::kDone &&
             text == expected;
    });
    return text;
  }

  std::unique_ptr<X11Clipboard> clipboard_;
};

TEST_F(X11ClipboardTest, GetTextReadsWhatAnotherProgramSet) {
  struct Case {
    const char* what;
    std::string set;
    std::string target;
    std::string got;
  };
  const Case cases[] = {
      {"utf-8 lines", "one\ntwo\nüber drei", "", "one\r\ntwo\r\nüber drei"},
      {"legacy string only", "caf\xe9\n", "STRING", "café\r\n"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XclipSet(c.set, c.target);
    EXPECT_EQ(AwaitText(c.got), c.got);
  }
}

TEST_F(X11ClipboardTest, ALargeTextComesIncrementally) {
  // Beyond what xclip sends in one piece (about a megabyte on Xvfb).
  std::string line(254, 'x');
  std::string set;
  std::string expected;
  for (int i = 0; i < 12000; ++i) {
    set += line + "\n";
    expected += line + "\r\n";
  }
  XclipSet(set);
  std::string text;
  ASSERT_TRUE(WaitUntil([&] {
    return clipboard_->GetText(&text) == ClipboardStatus::kDone &&
           text.size() == expected.size();
  }));
  EXPECT_TRUE(text == expected);
}

TEST_F(X11ClipboardTest, NoOwnerIsNoText) {
  XclipSet("to be dropped");
  std::string text = "kept";
  ASSERT_EQ(AwaitText("to be dropped"), "to be dropped");
  // Our owning and then giving up leaves the clipboard without owner.
  ASSERT_EQ(clipboard_->SetText("x"), ClipboardStatus::kDone);
  clipboard_.reset();
  X11Clipboard fresh(*connection_);
  text = "kept";
  EXPECT_EQ(fresh.GetText(&text), ClipboardStatus::kNoText);
  EXPECT_EQ(text, "kept");
}

TEST_F(X11ClipboardTest, OtherProgramsReadWhatWeSetWhileWeRun) {
  ASSERT_EQ(clipboard_->SetText("first\r\nzweite Zeile é\r\n"),
            ClipboardStatus::kDone);
  EXPECT_TRUE(clipboard_->owned());
  EXPECT_EQ(OutputWhileServing("xclip -o -selection clipboard"),
            "first\nzweite Zeile é\n");
  EXPECT_EQ(OutputWhileServing("xclip -o -selection clipboard -t STRING"),
            "first\nzweite Zeile \xe9\n");
  std::string targets =
      OutputWhileServing("xclip -o -selection clipboard -t TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
  // Our own text is read back without a round trip through the server.
  std::string text;
  ASSERT_EQ(clipboard_->GetText(&text), ClipboardStatus::kDone);
  EXPECT_EQ(text, "first\r\nzweite Zeile é\r\n");

  XclipSet("taken");
  EXPECT_TRUE(WaitUntil([&] { return !clipboard_->owned(); },
                        [&] { connection_->ProcessEvents(); }));
  EXPECT_EQ(AwaitText("taken"), "taken");
}

// The descriptors a process has open, and what each names.
std::vector<std::string> OpenDescriptors(pid_t pid) {
  std::vector<std::string> names;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    char target[256] = {};
    ssize_t got = readlink((dir + "/" + entry->d_name).c_str(), target,
                           sizeof target - 1);
    names.push_back(std::string(entry->d_name) + " " +
                    std::string(target, got > 0 ? got : 0));
  }
  closedir(listing);
  return names;
}

// Gone, or a zombie that nobody has reaped yet.
bool ProcessEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  size_t state = line.rfind(')');
  return state == std::string::npos || line[state + 2] == 'Z';
}

TEST_F(X11ClipboardTest, TheTextOutlivesUsUntilAnotherProgramTakesIt) {
  // A descriptor of ours that the keeper must not keep open.
  std::string marker = std::string(getenv("HOME")) + "/inherited-marker";
  int inherited = open(marker.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(inherited, 0);
  ASSERT_EQ(clipboard_->SetText("kept\r\nafter us\r\n"),
            ClipboardStatus::kDone);
  pid_t keeper = 0;
  ASSERT_EQ(clipboard_->KeepAfterExit(&keeper),
            X11Clipboard::Kept::kBackground);
  ASSERT_GT(keeper, 0);
  close(inherited);
  clipboard_.reset();
  connection_.reset();

  EXPECT_EQ(Output("xclip -o -selection clipboard"), "kept\nafter us\n");
  std::vector<std::string> descriptors = OpenDescriptors(keeper);
  std::ostringstream listed;
  for (const std::string& d : descriptors) listed << d << "; ";
  for (const std::string& d : descriptors) {
    EXPECT_EQ(d.find("inherited-marker"), std::string::npos) << listed.str();
    bool standard = d[0] >= '0' && d[0] <= '2' && d[1] == ' ';
    if (standard) {
      EXPECT_NE(d.find("/dev/null"), std::string::npos) << d;
    }
  }
  EXPECT_LE(descriptors.size(), 4u) << listed.str();
  // Not the command line of the run that is over.
  std::ifstream cmdline("/proc/" + std::to_string(keeper) + "/cmdline");
  std::string shown((std::istreambuf_iterator<char>(cmdline)), {});
  shown.erase(shown.find_last_not_of('\0') + 1);
  EXPECT_EQ(shown, "brisquel: clipboard");
  std::string args = Output("ps -o args= -p " + std::to_string(keeper));
  EXPECT_EQ(args.substr(0, args.find_last_not_of(" \n") + 1),
            "brisquel: clipboard");

  XclipSet("someone else's");
  EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(keeper); }));
  EXPECT_EQ(Output("xclip -o -selection clipboard"), "someone else's");
}

TEST_F(X11ClipboardTest, NothingIsKeptOnceAnotherProgramHasTheClipboard) {
  ASSERT_EQ(clipboard_->SetText("short-lived"), ClipboardStatus::kDone);
  XclipSet("theirs");
  ASSERT_TRUE(WaitUntil([&] { return !clipboard_->owned(); },
                        [&] { connection_->ProcessEvents(); }));
  pid_t keeper = 0;
  EXPECT_EQ(clipboard_->KeepAfterExit(&keeper), X11Clipboard::Kept::kNothing);
  EXPECT_EQ(keeper, 0);
  EXPECT_EQ(AwaitText("theirs"), "theirs");
}

// A clipboard manager of its own process: it saves the clipboard when
// asked to (or refuses, when `accept` is false), tells the test the text
// it saved, then serves it until another program takes the clipboard.
class FakeManager {
 public:
  explicit FakeManager(bool accept) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      Run(ends[1], accept);
    }
    close(ends[1]);
    from_ = ends[0];
  }
  ~FakeManager() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
  }
  // The next line the manager reports (its LFs written as "\n").
  std::string Report() {
    std::string line;
    char c = 0;
    while (read(from_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

 private:
  [[noreturn]] static void Run(int to_test, bool accept) {
    std::string error;
    std::unique_ptr<X11Connection> x = X11Connection::Open("", &error);
    if (!x) _exit(1);
    Display* d = x->display();
    ClipboardAtoms atoms(*x);
    Window window = XCreateSimpleWindow(d, x->root(), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, atoms.clipboard_manager, window, CurrentTime);
    XSync(d, False);
    Say(to_test, "ready");
    std::string saved;
    while (true) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == SelectionClear &&
          event.xselectionclear.selection == atoms.clipboard) {
        _exit(0);
      }
      if (event.type != SelectionRequest) continue;
      XSelectionRequestEvent request = event.xselectionrequest;
      if (request.selection == atoms.clipboard) {
        AnswerSelectionRequest(*x, atoms, event, saved);
        continue;
      }
      if (accept) {
        saved = Fetch(*x, atoms, window);
        XSetSelectionOwner(d, atoms.clipboard, window, CurrentTime);
      }
      XEvent notify{};
      notify.xselection.type = SelectionNotify;
      notify.xselection.requestor = request.requestor;
      notify.xselection.selection = request.selection;
      notify.xselection.target = request.target;
      notify.xselection.property = accept ? request.target : None;
      XSendEvent(d, request.requestor, False, NoEventMask, &notify);
      XFlush(d);
      Say(to_test, accept ? "saved " + saved : "refused");
    }
  }
  static std::string Fetch(X11Connection& x, const ClipboardAtoms& atoms,
                           Window window) {
    Display* d = x.display();
    XConvertSelection(d, atoms.clipboard, atoms.utf8_string, atoms.transfer,
                      window, CurrentTime);
    XEvent event;
    do {
      XNextEvent(d, &event);
    } while (event.type != SelectionNotify);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, window, atoms.transfer, 0, 1 << 16, True,
                       AnyPropertyType, &type, &format, &count, &after, &data);
    std::string text(reinterpret_cast<char*>(data), data ? count : 0);
    if (data != nullptr) XFree(data);
    return text;
  }
  static void Say(int to_test, const std::string& line) {
    std::string text;
    for (char c : line)
      text += c == '\n' ? std::string("\\n") : std::string(1, c);
    text += '\n';
    if (write(to_test, text.data(), text.size()) < 0) _exit(1);
  }

  pid_t pid_ = 0;
  int from_ = -1;
};

TEST_F(X11ClipboardTest, AClipboardManagerIsPreferredToOurOwnKeeper) {
  {
    FakeManager manager(true);
    ASSERT_EQ(manager.Report(), "ready");
    ASSERT_EQ(clipboard_->SetText("for the\r\nmanager"),
              ClipboardStatus::kDone);
    pid_t keeper = 0;
    EXPECT_EQ(clipboard_->KeepAfterExit(&keeper), X11Clipboard::Kept::kManager);
    EXPECT_EQ(keeper, 0);
    EXPECT_EQ(manager.Report(), "saved for the\\nmanager");
    EXPECT_EQ(Output("xclip -o -selection clipboard"), "for the\nmanager");
  }
  FakeManager refusing(false);
  ASSERT_EQ(refusing.Report(), "ready");
  ASSERT_EQ(clipboard_->SetText("refused"), ClipboardStatus::kDone);
  pid_t keeper = 0;
  EXPECT_EQ(clipboard_->KeepAfterExit(&keeper),
            X11Clipboard::Kept::kBackground);
  EXPECT_EQ(refusing.Report(), "refused");
  clipboard_.reset();
  EXPECT_EQ(Output("xclip -o -selection clipboard"), "refused");
  XclipSet("over");
  EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(keeper); }));
}

// Whole runs: the script's clipboard commands against xclip.
int RunProgram(const std::string& script, std::string* output) {
  static int counter = 0;
  std::string path = std::string(getenv("HOME")) + "/clipboard" +
                     std::to_string(counter++) + ".bsq";
  std::ofstream(path, std::ios::binary) << script;
  int status = -1;
  *output = Output(std::string("(") + BRISQUEL_BINARY + " --desktop=x11 " +
                       path + " </dev/null 2>&1)",
                   &status);
  return status;
}

TEST_F(X11ClipboardTest, ScriptsSetAndGetTheClipboard) {
  std::string output;
  ASSERT_EQ(RunProgram("$[0] = \"first\"\r\n$[2] = \"drei é\"\r\n"
                       "SetClipboard 0 2\r\n",
                       &output),
            0)
      << output;
  // The program has ended; its text is still there.
  EXPECT_EQ(Output("xclip -o -selection clipboard"), "first\n\ndrei é\n");

  XclipSet("alpha\nbeta");
  ASSERT_EQ(AwaitText("alpha\r\nbeta"), "alpha\r\nbeta");
  ASSERT_EQ(RunProgram("GetClipboard 5\r\n#A = LINES\r\n"
                       "Message \"[\" & $[5] & \"|\" & $[6] & \"] lines=\" & "
                       "$#A\r\n",
                       &output),
            0)
      << output;
  EXPECT_NE(output.find("[alpha|beta] lines=1"), std::string::npos) << output;
}

}  // namespace
}  // namespace brisquel
