// Scripts that read and write text and profile files, run through the real
// binary in a temporary directory; the files they leave are checked byte
// for byte, and profile files also by Python's configparser where it is
// installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/posix/ini_document.h"
#include "tests/support/scratch_directory.h"

// Runs small scripts in real child processes and compares the exact bytes they leave behind.
// ScriptSandbox owns one scratch tree holding a working directory, a configuration directory and
// the logs; Start launches a child there, Wait reaps it, and only then is its log or output read.
// RunScript joins those steps for scripts that must finish silently, and RunPython does so for an
// independent INI reader and writer. The last test starts two children before waiting for either,
// so that their writes can overlap.
extern char** environ;

namespace brisquel {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as "", the same as an empty one. Binary mode keeps CR and LF
// as they are on disk.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed when this statement ends, before a
  // child can open the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The pointers borrow from `strings`, which must outlive them and stay unmodified; the closing
// null is the end mark that argv and envp need.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A working directory and a configuration directory of its own; scripts run
// there headless with their dialogs on standard error.
class ScriptSandbox {
 public:
  ScriptSandbox() {
    fs::create_directories(work());
    fs::create_directories(config());
  }
  fs::path work() const { return root_ / "work"; }
  fs::path config_home() const { return root_ / "home/.config"; }
  fs::path config() const { return config_home() / "brisquel"; }

  // Starts `argv` in the working directory; -1 when it cannot be started.
  pid_t Start(std::vector<std::string> argv, const std::string& log_name,
              bool search_path = false) const {
    // The child gets this list instead of the caller's environment, so the user's own profiles
    // stay out of the test. The UTF-8 locale also lets Python print names such as "Café".
    std::vector<std::string> env = {"HOME=" + (root_ / "home").string(),
                                    "XDG_CONFIG_HOME=" + config_home().string(),
                                    "LC_ALL=C.UTF-8"};
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = getenv(name)) {
        env.push_back(std::string(name) + "=" + value);
      }
    }
    std::string log = (root_ / log_name).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard error is duplicated from descriptor 1, so this open must come before the dup2.
    // Truncating lets a log name be used again.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, work().c_str());
    std::vector<char*> c_argv = CStrings(argv), c_env = CStrings(env);
    pid_t pid = -1;
    // Both calls return an error number rather than setting errno. The file actions, the chdir
    // among them, run before the program is executed, so a relative program path would be looked
    // up from work().
    int error = search_path ? posix_spawnp(&pid, c_argv[0], &actions, nullptr,
                                           c_argv.data(), c_env.data())
                            : posix_spawn(&pid, c_argv[0], &actions, nullptr,
                                          c_argv.data(), c_env.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
  }

  // Writes the script NAME and starts it; its output goes to NAME.log.
  pid_t StartScript(const std::string& name, std::string_view text) const {
    WriteFile(work() / name, text);
    return Start({BRISQUEL_BINARY, "--headless", name}, name + ".log");
  }

  // What the program that Start gave `log_name` printed.
  std::string Log(const std::string& log_name) const {
    return ReadFile(root_ / log_name);
  }

 private:
  testing::ScratchDirectory scratch_;
  // Initialized from scratch_, which must therefore stay declared before it.
  fs::path root_ = scratch_.path();
};

// The exit status, or -1 when it did not exit normally.
int Wait(pid_t pid) {
  int status = 0;
  // A failed start arrives here as -1, which waitpid would take as "any child" and might reap
  // another run.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a script to its end and expects it to pass without an error dialog.
void RunScript(const ScriptSandbox& box, const std::string& name,
               std::string_view text) {
  // The log is read only if the comparison fails, and by then the child has ended.
  EXPECT_EQ(Wait(box.StartScript(name, text)), 0) << box.Log(name + ".log");
  EXPECT_EQ(box.Log(name + ".log"), "") << name;
}

// Runs Python code with `args`; its exit status, -1 without Python.
int RunPython(const ScriptSandbox& box, const std::string& code,
              std::vector<std::string> args, std::string* output) {
  std::vector<std::string> argv = {"python3", "-c", code};
  argv.insert(argv.end(), args.begin(), args.end());
  // Every run shares python.log, so the output has to be copied out before the next run. It
  // includes standard error, which puts a traceback into the failure message.
  int status = Wait(box.Start(argv, "python.log", /*search_path=*/true));
  *output = box.Log("python.log");
  return status;
}

TEST(TextFileScriptTest, WriteToWritesCrLfLinesAndReadFromTakesBothEnds) {
  ScriptSandbox box;
  const std::string x300(300, 'x');
  // Covers CRLF, a bare LF, a CR inside a line, a line over 255 characters and a last line without
  // an end. The byte E9 is not valid UTF-8 here, yet it must come out as the UTF-8 pair C3 A9.
  WriteFile(box.work() / "mixed.txt",
            "one\r\ntwo\nthree\rstill three\n" + x300 + "\r\nCaf\xE9");
  // The script writes to "out\echo.txt", so the existing "Out" must be found despite the different
  // case and the backslash.
  fs::create_directories(box.work() / "Out");
  RunScript(box, "copy.bsq",
            "ReadFrom \"mixed.txt\" 10\n"
            "#L = LINES\n"
            "$[20] = $#L\n"
            "WriteTo \"out\\echo.txt\" 10 15\n"
            "#L = LINES\n"
            "$[21] = $#L\n"
            "WriteTo \"counts.txt\" 20 21\n");
  EXPECT_EQ(ReadFile(box.work() / "Out/echo.txt"),
            "one\r\ntwo\r\nthree\rstill three\r\n" + std::string(255, 'x') +
                "\r\n" + std::string(44, 'x') + "\r\nCaf\xC3\xA9\r\n");
  EXPECT_EQ(ReadFile(box.work() / "counts.txt"), "6\r\n7\r\n");
}

// googletest builds a new fixture for each test, so no profile carries over from one to the next.
class ProfileScriptTest : public ::testing::Test {
 protected:
  // configparser's view of a file: "section.entry=value" lines, sorted.
  // Strict, so a section or entry written twice fails the read.
  std::string ParsedByPython(const fs::path& file) {
    // Without interpolation a percent sign is plain text, and optionxform = str keeps the case of
    // entry names, which configparser would otherwise lower. p.read skips a missing file silently,
    // so that case shows up as an empty result, not as a failed run.
    const std::string code =
        "import configparser, sys\n"
        "p = configparser.ConfigParser(interpolation=None, strict=True)\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1], encoding='utf-8')\n"
        "for s in p.sections():\n"
        "    for k, v in p.items(s):\n"
        "        print(f'{s}.{k}={v}')\n";
    std::string output;
    EXPECT_EQ(RunPython(box_, code, {file.string()}, &output), 0) << output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sorting makes the result independent of the order in which entries were written.
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines) sorted += line + "\n";
    return sorted;
  }
  bool HavePython() {
    std::string output;
    return RunPython(box_, "pass", {}, &output) == 0;
  }

  ScriptSandbox box_;
};

TEST_F(ProfileScriptTest, WritesAreReadBackByAnotherProgram) {
  WriteFile(box_.config() / "App.ini",
            "; settings of App\r\n[Main]\r\nSize=1\r\n\r\n[Other]\r\nx=y\r\n");
  const fs::path elsewhere = box_.work() / "conf/tool.ini";
  fs::create_directories(elsewhere.parent_path());
  // Without a file name the entry goes to win.ini; a bare name is looked up in the configuration
  // directory, and one with a directory part is taken from the working directory.
  RunScript(box_, "write.bsq",
            "SetEntry \"windows\" \"Wallpaper\" \"tiles.bmp\"\n"
            "SetEntry \"main\" \"size\" \"2\" \"app.ini\"\n"
            "SetEntry \"Main\" \"Name\" \"Caf\xC3\xA9 = open\" \"APP.INI\"\n"
            "SetEntry \"tool\" \"path\" \"C:\\dos\" \"conf\\tool.ini\"\n");
  // "main" and "size" match regardless of case and the old spelling stays. The new Name goes after
  // the section's last entry, before the blank line, and the comment survives.
  EXPECT_EQ(ReadFile(box_.config() / "App.ini"),
            "; settings of App\r\n[Main]\r\nSize=2\r\nName=Caf\xC3\xA9 = "
            "open\r\n\r\n[Other]\r\nx=y\r\n");
  // Skipping returns from the test, so the byte comparison above still counts where Python is
  // absent.
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  // The job's start wrote MouseSpeed before the script's first line ran.
  EXPECT_EQ(ParsedByPython(box_.config() / "win.ini"),
            "windows.MouseSpeed=1\nwindows.Wallpaper=tiles.bmp\n");
  EXPECT_EQ(ParsedByPython(box_.config() / "App.ini"),
            "Main.Name=Caf\xC3\xA9 = open\nMain.Size=2\nOther.x=y\n");
  EXPECT_EQ(ParsedByPython(elsewhere), "tool.path=C:\\dos\n");
}

TEST_F(ProfileScriptTest, ReadsWhatAnotherProgramWrote) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  const std::string code =
      "import configparser, sys\n"
      "p = configparser.ConfigParser(interpolation=None)\n"
      "p.optionxform = str\n"
      "p['Paths'] = {'Home': 'C:\\\\users\\\\ann', 'Empty': ''}\n"
      "p['Caf\u00e9'] = {'Men\u00fc': 'Cr\u00eape'}\n"
      "with open(sys.argv[1], 'w', encoding='utf-8') as f: p.write(f)\n";
  std::string output;
  ASSERT_EQ(
      RunPython(box_, code, {(box_.config() / "py.ini").string()}, &output), 0)
      << output;
  // $[1] is filled first to show that an empty value overwrites it. The missing entry also yields
  // an empty line, and CAFÉ finding Café needs case folding beyond ASCII.
  RunScript(box_, "read.bsq",
            "GetEntry \"paths\" \"home\" $[0] \"py.ini\"\n"
            "$[1] = \"was here\"\n"
            "GetEntry \"paths\" \"empty\" $[1] \"py.ini\"\n"
            "GetEntry \"CAF\xC3\x89\" \"MEN\xC3\x9C\" $[2] \"py.ini\"\n"
            "GetEntry \"paths\" \"missing\" $[3] \"py.ini\"\n"
            "WriteTo \"got.txt\" 0 3\n");
  EXPECT_EQ(ReadFile(box_.work() / "got.txt"),
            "C:\\users\\ann\r\n\r\nCr\xC3\xAApe\r\n\r\n");
}

// Without the lock, one process's read-modify-write would drop the entries
// the other wrote in between.
TEST_F(ProfileScriptTest, TwoScriptsWritingOneFileAtOnceLoseNothing) {
  constexpr int kEntries = 150;
  // Both scripts are started before either is waited for; waiting inside the loop would run them
  // one after the other and never contend for the file.
  std::vector<pid_t> runs;
  for (std::string writer : {"a", "b"}) {
    // Writer a stores a1=a-1 up to a150=a-150 and b does the same with its own letter, so the
    // names never collide and a lost update shows as a missing entry.
    runs.push_back(box_.StartScript(writer + ".bsq",
                                    "For #I 1 " + std::to_string(kEntries) +
                                        "\n"
                                        "SetEntry \"data\" \"" +
                                        writer + "\" & $#I \"" + writer +
                                        "-\" & $#I \"shared.ini\"\n"
                                        "Next\n"));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(Wait(runs[i]), 0) << box_.Log(i == 0 ? "a.bsq.log" : "b.bsq.log");
  }
  EXPECT_EQ(box_.Log("a.bsq.log") + box_.Log("b.bsq.log"), "");
  IniDocument document =
      IniDocument::Parse(ReadFile(box_.config() / "shared.ini"));
  int found = 0;
  for (std::string writer : {"a", "b"}) {
    for (int i = 1; i <= kEntries; ++i) {
      std::string n = std::to_string(i);
      // The comparison adds 1 or 0, so a wrong value counts as lost just like an absent one.
      found += document.Get("data", writer + n) == writer + "-" + n;
    }
  }
  EXPECT_EQ(found, 2 * kEntries);
  // A plain return rather than a skip, since the main check is already done and the test should
  // report as passed.
  if (!HavePython()) return;
  std::string parsed = ParsedByPython(box_.config() / "shared.ini");
  // One line per entry gives 300 newlines; the strict parse would already have failed on a section
  // or entry written twice.
  EXPECT_EQ(std::count(parsed.begin(), parsed.end(), '\n'), 2 * kEntries);
}

}  // namespace
}  // namespace brisquel
