// Whole-script tests: every tests/scripts/**/*.bsq is run through the real
// binary and what it printed, its exit status and its trace are compared with
// the files beside it (tests/scripts/README.md describes them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

constexpr auto kTimeout = std::chrono::seconds(60);

fs::path ScriptsRoot() {
  return fs::path(BRISQUEL_SOURCE_DIR) / "tests" / "scripts";
}

bool UpdateMode() {
  const char* value = getenv("BRISQUEL_UPDATE_EXPECTED");
  return value != nullptr && std::string_view(value) == "1";
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A line diff (longest common subsequence), enough for the short outputs of
// script tests: "-" lines are expected only, "+" lines actual only.
std::string LineDiff(std::string_view expected, std::string_view actual) {
  std::vector<std::string> a = Lines(expected), b = Lines(actual);
  if (a.size() * b.size() > 4'000'000) {
    return "--- expected\n" + std::string(expected) + "+++ actual\n" +
           std::string(actual);
  }
  std::vector<std::vector<int>> common(a.size() + 1,
                                       std::vector<int>(b.size() + 1));
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      common[i][j] = a[i] == b[j]
                         ? common[i + 1][j + 1] + 1
                         : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::string diff = "--- expected\n+++ actual\n";
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      diff += "  " + a[i++] + "\n";
      ++j;
    } else if (i < a.size() &&
               (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
      diff += "- " + a[i++] + "\n";
    } else {
      diff += "+ " + b[j++] + "\n";
    }
  }
  bool a_ends = expected.empty() || expected.back() == '\n';
  bool b_ends = actual.empty() || actual.back() == '\n';
  if (a_ends != b_ends) diff += "(the two differ in their final line end)\n";
  return diff;
}

struct RunResult {
  int exit_status = -1;  // -1: killed or timed out
  std::string stdout_text;
  std::string stderr_text;
  std::optional<std::string> trace;
  std::optional<std::string> tree;  // the listing, when NAME.after exists
  std::string failure;              // set when the run itself went wrong
};

// One run's private directory tree: the working directory, HOME and the
// configuration, TMPDIR and the trace file. Removed on destruction.
class Sandbox {
 public:
  Sandbox() {
    fs::create_directories(home() / ".config");
    fs::create_directories(work());
    fs::create_directories(tmp());
  }
  bool ok() const { return !root_.empty(); }
  fs::path home() const { return root_ / "home"; }
  fs::path config() const { return home() / ".config" / "brisquel"; }
  fs::path work() const { return root_ / "work"; }
  fs::path tmp() const { return root_ / "tmp"; }
  fs::path trace() const { return root_ / "trace.txt"; }
  fs::path out() const { return root_ / "stdout.txt"; }
  fs::path err() const { return root_ / "stderr.txt"; }

 private:
  testing::ScratchDirectory scratch_;
  fs::path root_ = scratch_.path();
};

std::vector<std::string> Environment(const Sandbox& box,
                                     const std::vector<std::string>& extra) {
  std::vector<std::string> env = {
      "HOME=" + box.home().string(),
      "XDG_CONFIG_HOME=" + (box.home() / ".config").string(),
      "TMPDIR=" + box.tmp().string(),
      "TZ=UTC",
      "LC_ALL=C.UTF-8",
  };
  // The sanitizer build's settings must reach the program under test.
  for (const char* name :
       {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = getenv(name)) {
      env.push_back(std::string(name) + "=" + value);
    }
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns the program with its standard streams on files (no pipes, so a
// chatty script cannot fill one and stall) and waits, with a time limit.
void Spawn(const Sandbox& box, std::vector<std::string> argv,
           const std::vector<std::string>& extra_env, RunResult* result) {
  std::vector<std::string> env = Environment(box, extra_env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, box.out().c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, box.err().c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, box.work().c_str());
  pid_t pid = 0;
  std::vector<char*> c_argv = CStrings(argv), c_env = CStrings(env);
  int error = posix_spawn(&pid, c_argv[0], &actions, nullptr, c_argv.data(),
                          c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    result->failure = "cannot start " + argv[0] + ": " + strerror(error);
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + kTimeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result->failure = "the script did not end within 60 seconds";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) {
    result->exit_status = WEXITSTATUS(status);
  } else {
    result->failure =
        "the program was killed by signal " + std::to_string(WTERMSIG(status));
  }
}

// The supporting file NAME<suffix> beside the script, if there is one.
std::optional<fs::path> Beside(const fs::path& script,
                               std::string_view suffix) {
  fs::path path = script;
  path.replace_extension();
  path += suffix;
  if (fs::exists(path)) return path;
  return std::nullopt;
}

// Files a script finds in its working directory: NAME.files/ copied in, with
// modes made the same on every checkout (0644, 0755 for directories).
void CopyFixtureTree(const fs::path& from, const fs::path& to) {
  fs::copy(from, to, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(to)) {
    if (entry.is_symlink()) continue;
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
  }
}

// NAME.drives becomes the drive map, with $WORK standing for the working
// directory.
void WriteDriveMap(const fs::path& drives, const Sandbox& box) {
  std::string text = ReadFile(drives).value_or("");
  const std::string work = box.work().string();
  for (size_t at = text.find("$WORK"); at != std::string::npos;
       at = text.find("$WORK", at + work.size())) {
    text.replace(at, 5, work);
  }
  fs::create_directories(box.config());
  WriteFile(box.config() / "drives.ini", text);
}

std::string DosAttributeOf(const fs::path& path) {
  char value[64];
  ssize_t length =
      getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof(value) - 1);
  if (length <= 0) return "";
  value[length] = '\0';
  return std::string(" dos=") + value;
}

// One line per entry below the working directory, sorted: the path (a
// directory's with a final "/"), the permission bits in octal, a file's
// size, and its DOS attribute text when it has one. The inputs the harness
// copied in are left out.
std::string TreeListing(const fs::path& work,
                        const std::vector<std::string>& inputs) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    std::string name = fs::relative(entry.path(), work).string();
    if (std::find(inputs.begin(), inputs.end(), name) != inputs.end()) {
      continue;
    }
    struct stat info;
    if (lstat(entry.path().c_str(), &info) != 0) continue;
    char mode[16];
    snprintf(mode, sizeof mode, " %03o", info.st_mode & 07777);
    std::string line = name + (S_ISDIR(info.st_mode) ? "/" : "") + mode;
    if (S_ISREG(info.st_mode)) line += " " + std::to_string(info.st_size);
    lines.push_back(line + DosAttributeOf(entry.path()));
  }
  std::sort(lines.begin(), lines.end());
  std::string listing;
  for (const std::string& line : lines) listing += line + "\n";
  return listing;
}

// The names of the script's own files that the harness put beside it.
std::vector<std::string> InputNames(const fs::path& script) {
  std::vector<std::string> names = {script.filename().string()};
  for (const char* suffix : {".answers", ".fixture.json"}) {
    if (auto path = Beside(script, suffix)) {
      names.push_back(path->filename().string());
    }
  }
  return names;
}

std::vector<std::string> CommandLine(const fs::path& script,
                                     const Sandbox& box) {
  std::vector<std::string> argv = {BRISQUEL_BINARY, "--headless"};
  // Input files are copied into the working directory and named there
  // relatively, so messages that quote them read the same on every machine.
  for (auto [suffix, option] : {std::pair{".answers", "--answers="},
                                {".fixture.json", "--desktop-fixture="}}) {
    if (auto path = Beside(script, suffix)) {
      fs::copy_file(*path, box.work() / path->filename());
      argv.push_back(option + path->filename().string());
    }
  }
  if (Beside(script, ".trace")) {
    argv.push_back("--trace=" + box.trace().string());
  }
  fs::copy_file(script, box.work() / script.filename());
  if (auto path = Beside(script, ".argv")) {
    for (std::string& word : Words(ReadFile(*path).value_or(""))) {
      argv.push_back(word);
    }
    return argv;
  }
  argv.push_back(script.filename().string());
  if (auto path = Beside(script, ".args")) {
    for (std::string& word : Words(ReadFile(*path).value_or(""))) {
      argv.push_back(word);
    }
  }
  return argv;
}

RunResult RunScriptFile(const fs::path& script,
                        const std::vector<std::string>& extra_env = {}) {
  RunResult result;
  Sandbox box;
  if (!box.ok()) {
    result.failure = "cannot create a temporary directory";
    return result;
  }
  if (auto tree = Beside(script, ".files")) CopyFixtureTree(*tree, box.work());
  if (auto drives = Beside(script, ".drives")) WriteDriveMap(*drives, box);
  // The modes of the files a script creates show in the listing.
  const mode_t old_mask = umask(022);
  Spawn(box, CommandLine(script, box), extra_env, &result);
  umask(old_mask);
  result.stdout_text = ReadFile(box.out()).value_or("");
  result.stderr_text = ReadFile(box.err()).value_or("");
  result.trace = ReadFile(box.trace());
  if (Beside(script, ".after")) {
    result.tree = TreeListing(box.work(), InputNames(script));
  }
  return result;
}

std::optional<int> ExpectedExit(const fs::path& expected_file) {
  std::string text = ReadFile(expected_file).value_or("");
  int status = 0;
  if (sscanf(text.c_str(), "exit: %d", &status) != 1) return std::nullopt;
  return status;
}

void UpdateExpected(const fs::path& script, const RunResult& result) {
  fs::path base = script;
  base.replace_extension();
  auto with = [&](std::string_view suffix) {
    fs::path path = base;
    path += suffix;
    return path;
  };
  WriteFile(with(".expected"),
            "exit: " + std::to_string(result.exit_status) + "\n");
  if (!result.stderr_text.empty() || Beside(script, ".stderr")) {
    WriteFile(with(".stderr"), result.stderr_text);
  }
  if (!result.stdout_text.empty() || Beside(script, ".stdout")) {
    WriteFile(with(".stdout"), result.stdout_text);
  }
  if (Beside(script, ".trace")) {
    WriteFile(with(".trace"), result.trace.value_or(""));
  }
  if (Beside(script, ".after")) {
    WriteFile(with(".after"), result.tree.value_or(""));
  }
}

void ExpectSame(std::string_view what, const std::optional<fs::path>& file,
                std::string_view actual) {
  std::string expected = file ? ReadFile(*file).value_or("") : "";
  if (expected != actual) {
    ADD_FAILURE() << what << " differs:\n" << LineDiff(expected, actual);
  }
}

class ScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptTest, MatchesExpected) {
  fs::path script = ScriptsRoot() / GetParam();
  RunResult result = RunScriptFile(script);
  ASSERT_TRUE(result.failure.empty()) << result.failure << "\nstderr:\n"
                                      << result.stderr_text;
  if (UpdateMode()) {
    UpdateExpected(script, result);
    return;
  }
  std::optional<fs::path> expected_file = Beside(script, ".expected");
  ASSERT_TRUE(expected_file) << "no .expected file beside " << GetParam();
  std::optional<int> expected_exit = ExpectedExit(*expected_file);
  ASSERT_TRUE(expected_exit)
      << "the first line of " << *expected_file << " must read \"exit: N\"";
  EXPECT_EQ(result.exit_status, *expected_exit) << "stderr:\n"
                                                << result.stderr_text;
  ExpectSame("stderr", Beside(script, ".stderr"), result.stderr_text);
  if (auto file = Beside(script, ".stdout")) {
    ExpectSame("stdout", file, result.stdout_text);
  }
  if (auto file = Beside(script, ".trace")) {
    ExpectSame("trace", file, result.trace.value_or(""));
  }
  if (auto file = Beside(script, ".after")) {
    ExpectSame("working directory", file, result.tree.value_or(""));
  }
}

// Every script once more with each line parsed from its text whenever it
// runs: what the user sees must not tell the two apart.
class CompiledLinesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CompiledLinesTest, RunAsWithThePlainParse) {
  fs::path script = ScriptsRoot() / GetParam();
  RunResult compiled = RunScriptFile(script);
  RunResult plain = RunScriptFile(script, {"BRISQUEL_PLAIN_PARSE=1"});
  ASSERT_TRUE(compiled.failure.empty()) << compiled.failure;
  ASSERT_TRUE(plain.failure.empty()) << plain.failure;
  EXPECT_EQ(compiled.exit_status, plain.exit_status);
  if (compiled.stderr_text != plain.stderr_text) {
    ADD_FAILURE() << "stderr differs:\n"
                  << LineDiff(plain.stderr_text, compiled.stderr_text);
  }
  if (compiled.stdout_text != plain.stdout_text) {
    ADD_FAILURE() << "stdout differs:\n"
                  << LineDiff(plain.stdout_text, compiled.stdout_text);
  }
  if (compiled.trace != plain.trace) {
    ADD_FAILURE() << "trace differs:\n"
                  << LineDiff(plain.trace.value_or(""),
                              compiled.trace.value_or(""));
  }
  EXPECT_EQ(compiled.tree, plain.tree);
}

// A sample script that must run to its end, show each of `shown` and bring
// up no error dialog and no warning.
void ExpectCleanRun(const fs::path& script,
                    std::initializer_list<std::string_view> shown) {
  RunResult result = RunScriptFile(script);
  ASSERT_TRUE(result.failure.empty()) << result.failure;
  EXPECT_EQ(result.exit_status, 0) << result.stderr_text;
  for (std::string_view text : shown) {
    EXPECT_NE(result.stderr_text.find(text), std::string::npos)
        << "missing \"" << text << "\" in:\n"
        << result.stderr_text;
  }
  for (std::string_view unwanted :
       {"Continue with next line?", "Fatal Error", "warning"}) {
    EXPECT_EQ(result.stderr_text.find(unwanted), std::string::npos)
        << result.stderr_text;
  }
}

// The example the README runs: its two boxes say what the language
// promises.
TEST(ExampleTest, HelloTourRunsCleanly) {
  ExpectCleanRun(
      fs::path(BRISQUEL_SOURCE_DIR) / "examples" / "hello.bsq",
      {"Hello, world! 6 * 7 = 42, and #[10] holds 43",
       "1 + 2 + ... + 10 = 55 and 42 is big. The error on line 36 (code 5) "
       "was trapped."});
}

// Whether a sound server runs or not, the sound example reaches its end.
TEST(ExampleTest, SoundExampleRunsCleanly) {
  ExpectCleanRun(fs::path(BRISQUEL_SOURCE_DIR) / "examples" / "sound.bsq",
                 {"Done."});
}

// Headless against its fixture, the D-Bus example reads the made-up bus's
// features and reaches the made-up notification service.
TEST(ExampleTest, DBusExampleRunsCleanly) {
  ExpectCleanRun(
      fs::path(BRISQUEL_SOURCE_DIR) / "examples" / "dbus.bsq",
      {"The session bus has the features ['SystemdActivation']",
       "A notification was sent to the desktop's notification service."});
}

std::vector<std::string> AllScripts() {
  std::vector<std::string> scripts;
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(ScriptsRoot(), error);
       !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    // A NAME.files tree is a fixture; scripts inside it are no tests.
    if (entry->is_directory() && entry->path().extension() == ".files") {
      entry.disable_recursion_pending();
    } else if (entry->is_regular_file() &&
               entry->path().extension() == ".bsq") {
      scripts.push_back(fs::relative(entry->path(), ScriptsRoot()).string());
    }
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = fs::path(info.param).replace_extension().string();
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTest, ::testing::ValuesIn(AllScripts()),
                         TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScriptTest);
INSTANTIATE_TEST_SUITE_P(Scripts, CompiledLinesTest,
                         ::testing::ValuesIn(AllScripts()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CompiledLinesTest);

}  // namespace
}  // namespace brisquel
