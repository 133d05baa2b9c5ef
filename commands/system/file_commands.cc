/*
 * Carries out the file commands on the host's file layer. COPY, DEL and REN read their path
 * arguments, part the source into directory and pattern, open a batch on that directory and work
 * through the files it finds; COPY and REN build each new name from the found name and a target
 * pattern. SETATTR makes no search: it folds its words into one attribute value for a single path.
 * Arguments are read before a file is touched, so a bad one costs nothing.
 */
#include "commands/system/file_commands.h"

#include <array>
#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/system/file_paths.h"
#include "commands/system/target_name.h"
#include "host/file_system.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// Names a pattern may give that no file can have.
bool IsUsableName(std::string_view name) {
  return !name.empty() && name != "." && name != "..";
}

// A directory named as source or target stands for all its files.
std::string WithDirectoryExpanded(FileSystem& files, std::string text) {
  const int attributes = files.GetAttributes(text);
  // A negative value means no attributes could be had, so the text stays as written and is split
  // as a pattern later. A directory C:\SRC becomes C:\SRC\*.*.
  if (attributes < 0 || (attributes & dos_attr::kDirectory) == 0) return text;
  return JoinName(files.FullPath(text), "*.*");
}

// Both directories are held as absolute paths, so they still hold after the current directory has
// changed.
struct CopyPlan {
  SplitPath source;
  SplitPath target;
};

ResultCode PlanCopy(Machine& machine, const Statement& statement,
                    CopyPlan* plan) {
  std::string source;
  ResultCode code = ReadPathArgument(machine, statement, 0, &source);
  if (code != kSuccess) return code;
  std::string target = "*.*";
  if (statement.argCount > 1) {
    code = ReadPathArgument(machine, statement, 1, &target);
    if (code != kSuccess) return code;
  }
  FileSystem& files = machine.host.files;
  source = WithDirectoryExpanded(files, std::move(source));
  target = WithDirectoryExpanded(files, std::move(target));
  // Both are split before either directory is made current, so that a
  // relative target and a relative source start from the same place.
  if (SplitFilePath(files, source, &plan->source) != kSuccess ||
      SplitFilePath(files, target, &plan->target) != kSuccess ||
      !MakeCurrent(files, plan->target.directory) ||
      !MakeCurrent(files, plan->source.directory)) {
    return kDosError;
  }
  // The source was made current last, which is why its drive ends up as the current one, even when
  // the target is on another drive.
  return kSuccess;
}

}  // namespace

ResultCode CopyCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  CopyPlan plan;
  ResultCode code = PlanCopy(machine, statement, &plan);
  if (code != kSuccess) return code;
  // Reset after the plan has succeeded, so a COPY refused earlier leaves the count of the command
  // before it.
  machine.file_counter = 0;
  // Both directories are looked up and the source read once, whatever the
  // number of files.
  const std::unique_ptr<FileBatch> batch = machine.host.files.OpenBatch(
      plan.source.directory, plan.target.directory);
  for (const FoundFile& file : batch->FindFiles(plan.source.pattern, 0)) {
    const std::string name = MakeTargetName(file.name, plan.target.pattern);
    // Running out of memory ends the command; other copy errors are passed over and the file still
    // counts. With the pattern *.BAK, a.txt is copied as a.BAK.
    if (IsUsableName(name) &&
        batch->CopyFile(file.name, name) == dos_error::kNotEnoughMemory) {
      return kBufferAllocation;
    }
    ++machine.file_counter;
    // Polling before the Break test lets a Break that comes in with the poll stop the loop before
    // the next file. The file just done is already counted.
    machine.host.desktop.Poll();
    if (machine.BreakPressed()) return kUserBreak;
  }
  return kSuccess;
}

ResultCode DeleteCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  std::string pattern;
  ResultCode code = ReadPathArgument(machine, statement, 0, &pattern);
  if (code != kSuccess) return code;
  machine.file_counter = 0;
  // A view into pattern, which must therefore stay unchanged while it is used. "D:*.TXT" gives
  // "D:" and "*.TXT" without making D: the current drive, unlike SplitFilePath.
  const std::string_view directory = DirectoryPart(pattern);
  const std::unique_ptr<FileBatch> batch =
      machine.host.files.OpenBatch(directory, "");
  for (const FoundFile& file : batch->FindFiles(
           std::string_view(pattern).substr(directory.size()), 0)) {
    // The result is not looked at, so a file that cannot go does not stop the rest.
    batch->DeleteFile(file.name);
    ++machine.file_counter;
  }
  return kSuccess;
}

ResultCode RenameCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  std::string source;
  std::string new_name;
  ResultCode code = ReadPathArgument(machine, statement, 0, &source);
  if (code == kSuccess) {
    code = ReadPathArgument(machine, statement, 1, &new_name);
  }
  if (code != kSuccess) return code;
  FileSystem& files = machine.host.files;
  SplitPath split;
  if (SplitFilePath(files, source, &split) != kSuccess) return kDosError;
  if (new_name.find_first_of(":\\/") != std::string::npos) {
    return kInvalidParameter;
  }
  // Read after the split, which may already have selected the source's drive: for "D:x.txt" it is
  // D:'s directory that is saved and restored.
  const std::string saved = files.CurrentDirectory();
  machine.file_counter = 0;
  if (!MakeCurrent(files, split.directory)) return kDosError;
  // The directory is looked up and read once, whatever the number of files.
  const std::unique_ptr<FileBatch> batch = files.OpenBatch(split.directory, "");
  for (const FoundFile& file : batch->FindFiles(split.pattern, 0)) {
    const std::string name = MakeTargetName(file.name, new_name);
    if (IsUsableName(name) &&
        batch->RenameFile(file.name, name) == dos_error::kNone) {
      ++machine.file_counter;
    }
  }
  MakeCurrent(files, saved);
  return kSuccess;
}

namespace {

struct AttributeWord {
  std::string_view word;
  int bit;  // 0: NORMAL, which clears what came before
};

constexpr std::array<AttributeWord, 5> kAttributeWords = {{
    {"READONLY", dos_attr::kReadOnly},
    {"HIDDEN", dos_attr::kHidden},
    {"SYSTEM", dos_attr::kSystem},
    {"ARCHIVE", dos_attr::kArchive},
    {"NORMAL", 0},
}};

}  // namespace

ResultCode SetAttrCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  std::string name;
  ResultCode code = ReadPathArgument(machine, statement, 0, &name);
  if (code != kSuccess) return code;
  // Starts from zero and not from the file's present attributes, so the words replace the whole
  // set. HIDDEN NORMAL goes 2, then 0; NORMAL HIDDEN goes 0, then 2.
  int attributes = 0;
  for (int i = 1; i < statement.argCount; ++i) {
    if (!statement.Is(i, ArgumentKind::kBareWord)) return kInvalidParameter;
    const std::string_view word = machine.atoms.Name(statement.Atom(i));
    const AttributeWord* known = nullptr;
    for (const AttributeWord& entry : kAttributeWords) {
      if (EqualsIgnoreCase(word, entry.word)) known = &entry;
    }
    // Returning here, before SetAttributes, means one unknown word leaves the file as it was, even
    // after good ones.
    if (known == nullptr) return kInvalidParameter;
    attributes = known->bit == 0 ? 0 : attributes | known->bit;
  }
  // As with DOS, whether the file took them is not looked at.
  machine.host.files.SetAttributes(name, attributes);
  return kSuccess;
}

}  // namespace brisquel
