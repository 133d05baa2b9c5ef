/*
 * Carries out the in-memory host that tests run the interpreter against. A test queues answers and
 * files in the fakes' public fields, runs a script or a single command through TestMachine, then
 * reads back what the fakes recorded. The dialog fake takes its answers from the front of a queue,
 * and input, list and file dialogs share one such queue, so answers must be queued in the order
 * the dialogs appear. The file fake keeps contents in one map and attribute bits in another, and
 * its lookups, searches and text readers and writers all work on those two maps.
 */
#include "tests/support/test_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "host/dos_wildcard.h"
#include "host/sim/sim_fixture.h"
#include "interp/parser.h"
#include "interp/runner.h"

namespace brisquel::testing {

// The box is recorded before anything else happens, so `on_show` already finds it at the end of
// `shown`.
DialogButton RecordingDialogs::MessageBox(const MessageBoxRequest& request) {
  const uint16_t style = request.style;
  shown.push_back(
      {std::string(request.text), std::string(request.caption), style});
  if (request.runner_error) {
    // The box was pushed just above, so its index is one less than the size: for the third box
    // shown, 2.
    runner_errors.push_back({shown.size() - 1, request.runner_error->line,
                             request.runner_error->asks_to_continue});
  }
  // Runs before `buttons` is looked at, so the callback can still queue the answer to this very
  // box.
  if (on_show) on_show();
  if (buttons.empty()) return ButtonsOf(style).front();
  DialogButton answer = buttons.front();
  buttons.pop_front();
  return answer;
}

// An empty queue cancels, unlike MessageBox, which falls back to a button. On cancel `*text` is
// left as the caller passed it.
bool RecordingDialogs::InputBox(std::string_view prompt,
                                std::string_view caption, std::string* text) {
  shown.push_back({std::string(prompt), std::string(caption), 0});
  if (texts.empty() || texts.front() == "!cancel") {
    if (!texts.empty()) texts.pop_front();
    return false;
  }
  // With "!keep" nothing is assigned, so `*text` still holds what the caller put there as the
  // default.
  if (texts.front() != "!keep") *text = texts.front();
  texts.pop_front();
  return true;
}

// The queued answer names the entries to choose, separated by bars. With entries a, b, c the
// answer "c|a" gives indexes 0 and 2: the order is that of the entries, not of the answer. Names
// that match no entry are passed over, and the dialog still returns true. The flag for multiple
// choice is ignored.
bool RecordingDialogs::ListBox(std::string_view prompt,
                               std::string_view caption,
                               const std::vector<std::string>& entries, bool,
                               std::vector<int>* chosen) {
  shown.push_back({std::string(prompt), std::string(caption), 0});
  if (texts.empty() || texts.front() == "!cancel") {
    if (!texts.empty()) texts.pop_front();
    return false;
  }
  std::string answer = texts.front();
  texts.pop_front();
  chosen->clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string_view rest = answer;
    while (true) {
      size_t bar = rest.find('|');
      // Without a bar left, `bar` is npos and substr takes the whole rest, so the last name is
      // compared too.
      if (rest.substr(0, bar) == entries[i]) {
        chosen->push_back(static_cast<int>(i));
        // Leaving at the first match keeps an index from being added twice when the answer repeats
        // a name.
        break;
      }
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
  }
  return true;
}

// The title is recorded as the caption, with an empty text. "!keep" has no special meaning here
// and would be returned as the path.
bool RecordingDialogs::FileDialog(const FileDialogRequest& request,
                                  std::string* path) {
  shown.push_back({"", request.title, 0});
  if (texts.empty() || texts.front() == "!cancel") {
    if (!texts.empty()) texts.pop_front();
    return false;
  }
  *path = texts.front();
  texts.pop_front();
  return true;
}

namespace {
// Lowering the joined key makes lookups ignore case: "WIN.INI", "Desktop", "Pattern" becomes
// "win.ini|desktop|pattern". A test that fills `entries` directly must use that form.
std::string ProfileKey(std::string_view file, std::string_view section,
                       std::string_view key) {
  std::string joined(file);
  joined += '|';
  joined += section;
  joined += '|';
  joined += key;
  return Utf8Lower(joined);
}
}  // namespace

std::string MemoryProfiles::GetString(std::string_view file,
                                      std::string_view section,
                                      std::string_view key,
                                      std::string_view fallback) {
  auto it = entries.find(ProfileKey(file, section, key));
  // An entry that exists but is empty gives the empty string; the fallback is for missing entries
  // only.
  return it == entries.end() ? std::string(fallback) : it->second;
}

bool MemoryProfiles::WriteString(std::string_view file,
                                 std::string_view section, std::string_view key,
                                 std::string_view value) {
  entries[ProfileKey(file, section, key)] = value;
  return true;
}

// An entry in `attributes` wins over one in `files`. A file without its own entry has bits 0, and
// an unknown name gives -1, so the other methods test for existence with `>= 0`.
int MemoryFileSystem::GetAttributes(std::string_view path) {
  auto it = attributes.find(std::string(path));
  if (it != attributes.end()) return it->second;
  return files.count(std::string(path)) ? 0 : -1;
}

int MemoryFileSystem::ReadWholeFile(std::string_view path, size_t limit,
                                    LoadedFile* file) {
  auto it = files.find(std::string(path));
  if (it == files.end()) return dos_error::kFileNotFound;
  file->size = it->second.size();
  file->full_path = "/memory/" + std::string(path);
  // A file over the limit is not an error: `bytes` stays empty while `size` tells the true length.
  // A file of exactly `limit` bytes is still loaded.
  file->bytes = file->size > limit ? std::string() : it->second;
  return dos_error::kNone;
}

bool MemoryFileSystem::DeleteFile(std::string_view path) {
  // Noted before the lookup, so `deleted` also lists attempts on names that do not exist.
  deleted.emplace_back(path);
  return files.erase(std::string(path)) > 0;
}

// With the current directory C:\WORK, "D:\X" stays as it is, "\X" becomes "C:\X" and "X" becomes
// "C:\WORK\X". The second case takes the drive from the first two characters of
// `current_directory`, which must therefore begin with one.
std::string MemoryFileSystem::FullPath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return std::string(path);
  if (!path.empty() && path[0] == '\\') {
    return current_directory.substr(0, 2) + std::string(path);
  }
  return current_directory + "\\" + std::string(path);
}

// Checks only that the letter is one; the current directory does not change.
bool MemoryFileSystem::SelectDrive(char letter) {
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

int MemoryFileSystem::ChangeDirectory(std::string_view path) {
  if ((GetAttributes(path) & dos_attr::kDirectory) == 0) {
    return dos_error::kPathNotFound;
  }
  current_directory = path;
  return dos_error::kNone;
}

int MemoryFileSystem::MakeDirectory(std::string_view path) {
  // Any known name blocks the new directory, a plain file as well. The parent need not exist.
  if (GetAttributes(path) >= 0) return dos_error::kAccessDenied;
  attributes[std::string(path)] = dos_attr::kDirectory;
  return dos_error::kNone;
}

int MemoryFileSystem::RemoveDirectory(std::string_view path) {
  auto it = attributes.find(std::string(path));
  if (it == attributes.end() || (it->second & dos_attr::kDirectory) == 0) {
    return dos_error::kPathNotFound;
  }
  attributes.erase(it);
  return dos_error::kNone;
}

int MemoryFileSystem::RenameFile(std::string_view from, std::string_view to) {
  auto it = files.find(std::string(from));
  if (it == files.end()) return dos_error::kFileNotFound;
  // Renaming a file to its own name also ends here, which keeps the erase below from removing the
  // file just stored.
  if (GetAttributes(to) >= 0) return dos_error::kFileExists;
  // Inserting into a std::map leaves `it` valid, so the contents can be moved across before the
  // old name goes.
  files[std::string(to)] = std::move(it->second);
  files.erase(std::string(from));
  return dos_error::kNone;
}

int MemoryFileSystem::CopyFile(std::string_view from, std::string_view to) {
  auto it = files.find(std::string(from));
  if (it == files.end()) return dos_error::kFileNotFound;
  // Tested after the lookup, so a missing file copied onto itself reports kFileNotFound. Another
  // existing target is overwritten.
  if (from == to) return dos_error::kAccessDenied;
  files[std::string(to)] = it->second;
  return dos_error::kNone;
}

int MemoryFileSystem::SetAttributes(std::string_view path, int bits) {
  if (GetAttributes(path) < 0) return dos_error::kFileNotFound;
  attributes[std::string(path)] = bits;
  return dos_error::kNone;
}

namespace {
// Directory and name of a DOS path; the directory keeps no final separator.
std::pair<std::string_view, std::string_view> SplitDosPath(
    std::string_view path) {
  // "C:\WORK\A.TXT" splits into "C:\WORK" and "A.TXT", "C:A.TXT" into "C:" and "A.TXT". Both parts
  // are views into `path`, which must outlive them.
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) {
    return {path.substr(0, cut), path.substr(cut + 1)};
  }
  if (path.size() >= 2 && path[1] == ':') {
    return {path.substr(0, 2), path.substr(2)};
  }
  return {std::string_view(), path};
}
}  // namespace

std::vector<FoundFile> MemoryFileSystem::FindFiles(std::string_view pattern,
                                                   int attribute_mask) {
  // Not a structured binding: clang 14 (the fuzzers' compiler) cannot
  // capture one in the lambda below.
  const std::pair<std::string_view, std::string_view> split =
      SplitDosPath(pattern);
  const std::string_view directory = split.first;
  const std::string_view name_pattern = split.second;
  // Keyed by name, so a path listed in both maps is found once and the result comes out sorted by
  // name.
  std::map<std::string, int> found;
  auto consider = [&](const std::string& path) {
    auto [dir, name] = SplitDosPath(path);
    bool same_directory =
        directory.empty()
            ? dir.empty() || EqualsIgnoreCase(dir, current_directory)
            : EqualsIgnoreCase(dir, directory);
    if (!same_directory || !DosWildcardMatch(name_pattern, name)) return;
    int bits = std::max(GetAttributes(path), 0);
    if (DosAttributesMatch(bits, attribute_mask)) {
      found[std::string(name)] = bits;
    }
  };
  for (const auto& [path, bytes] : files) consider(path);
  for (const auto& [path, bits] : attributes) consider(path);
  std::vector<FoundFile> result;
  for (const auto& [name, bits] : found) result.push_back({name, bits});
  return result;
}

namespace {

// Holds its own copy of the contents, so later changes to the file do not reach an open reader.
class MemoryTextReader final : public TextFileReader {
 public:
  MemoryTextReader(std::string bytes, size_t chunk)
      : bytes_(std::move(bytes)), chunk_(std::max<size_t>(chunk, 1)) {}
  size_t Read(char* buffer, size_t size) override {
    // Ten bytes with a chunk of 7 and a large buffer arrive as 7, then 3, then 0 at the end. The
    // constructor raises a chunk of 0 to 1, as otherwise every read would look like the end.
    size_t count = std::min({size, chunk_, bytes_.size() - pos_});
    bytes_.copy(buffer, count, pos_);
    pos_ += count;
    return count;
  }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t pos_ = 0;
};

// Appends straight to the string in the file map, so a test sees the bytes before Close. It does
// not own that string: the entry must stay in the map while the writer is used.
class MemoryTextWriter final : public TextFileWriter {
 public:
  MemoryTextWriter(std::string* file, size_t capacity)
      : file_(file), capacity_(capacity) {}
  bool Write(std::string_view bytes) override {
    // The inner min stops the unsigned subtraction from wrapping. With capacity 10 and 8 bytes
    // held, a write of 5 has room for 2: those are kept and the write fails.
    size_t room = capacity_ - std::min(capacity_, file_->size());
    file_->append(bytes.substr(0, room));
    // A failure sticks: later writes, and Close, go on returning false.
    ok_ = ok_ && bytes.size() <= room;
    return ok_;
  }
  bool Close() override { return ok_; }

 private:
  std::string* file_;
  size_t capacity_;
  bool ok_ = true;
};

}  // namespace

int MemoryFileSystem::OpenTextFile(std::string_view path,
                                   std::unique_ptr<TextFileReader>* reader) {
  auto it = files.find(std::string(path));
  if (it == files.end()) return dos_error::kFileNotFound;
  *reader = std::make_unique<MemoryTextReader>(it->second, read_chunk);
  return dos_error::kNone;
}

int MemoryFileSystem::CreateTextFile(std::string_view path,
                                     std::unique_ptr<TextFileWriter>* writer) {
  int bits = GetAttributes(path);
  // The test for `>= 0` must come first: -1 for an unknown name has all bits set and would look
  // read-only.
  if (bits >= 0 && (bits & (dos_attr::kReadOnly | dos_attr::kDirectory))) {
    return dos_error::kAccessDenied;
  }
  // References into a std::map survive other insertions, so the writer's pointer stays good when
  // more files are created.
  std::string& file = files[std::string(path)];
  file.clear();
  *writer = std::make_unique<MemoryTextWriter>(&file, write_capacity);
  return dos_error::kNone;
}

StartResult FakeProgramLoader::Start(std::string_view command_line,
                                     ShowCommand show) {
  started.push_back({std::string(command_line), show});
  // A failed start is still recorded but uses up no process id.
  if (fail) return {false, 2, 0, "No such file or directory"};
  return {true, 0, next_pid++, {}};
}

void TestMachine::LoadDesktop(std::string_view json) {
  SimFixture fixture;
  std::string error;
  // A parse error and a failed Load both fall through to the message and abort below.
  if (ParseSimFixture(json, &fixture, &error)) {
    if (fixture.clock) clock.SetStart(*fixture.clock);
    clock.SetStartTicks(fixture.tick_count);
    keyboard.lights = fixture.lights;
    if (desktop.Load(fixture, &error)) return;
  }
  // A test's own fixture is wrong: no test of it can mean anything.
  std::fprintf(stderr, "test desktop fixture: %s\n", error.c_str());
  std::abort();
}

void TestMachine::Run(std::string_view text) {
  script.SetText(text);
  RunScript(machine);
}

// Calls the command's handler directly, without RunScript, so a test can check one command and its
// result code.
ResultCode TestMachine::RunCommand(std::string_view keyword,
                                   const std::vector<Arg>& args) {
  Statement statement = MakeStatement(machine, keyword, args);
  ResultCode code =
      machine.commands.Command(statement.command).handler(machine, statement);
  // The handler works on the statement's arguments, so they are released only once it has
  // returned.
  ReleaseArguments(machine, statement);
  return code;
}

Arg TestMachine::StringVar(int index) {
  return Var(machine, var_type::kString, static_cast<uint16_t>(index));
}

// Returns a copy, so the text a test holds does not change with the variable.
std::string TestMachine::String(int index) {
  return std::string(
      machine.vars.ReadString(var_type::kString, static_cast<uint16_t>(index)));
}

std::string TestMachine::Element(int index) {
  return std::string(machine.vars.ReadString(var_type::kStringElement,
                                             static_cast<uint16_t>(index)));
}

// Both ends are included: 1 and 3 give three texts. A `last` below `first` gives none.
std::vector<std::string> TestMachine::Elements(int first, int last) {
  std::vector<std::string> texts;
  for (int i = first; i <= last; ++i) texts.push_back(Element(i));
  return texts;
}

void TestMachine::SetElement(int index, std::string_view text) {
  machine.vars.StoreStringResult(var_type::kStringElement,
                                 static_cast<uint16_t>(index), text);
}

}  // namespace brisquel::testing
