/*
 * Holds the batch against the plain path calls by running each case twice in fresh trees, once
 * with PosixFileSystem's batch and once with the base class's. Each run is written out as one
 * text, the answers followed by the whole tree, so a single string comparison covers results,
 * names, modes and contents. Two more tests look at what such a comparison does not show: how
 * often a directory is read, and a copy into one that cannot be listed.
 */
#include "host/posix/posix_file_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/posix/posix_file_system.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::ScratchDirectory;
using testing::WriteFile;

// One command against one small tree. `target_name` makes the new name from the found one for
// copies and renames alike; a deletion does not call it, so nullptr will do there.
struct Case {
  const char* what;
  std::map<std::string, std::string> files;  // path below the root: content
  std::vector<std::string> read_only;
  const char* directory;  // as a command names it
  const char* target;     // empty: DEL, or REN with `rename`
  const char* pattern;
  std::function<std::string(const std::string&)> target_name;
  bool rename = false;
};

// Every file below `root`: its path, mode and content.
std::string Listing(const fs::path& root) {
  // Sorted by the map, because the iterator's order is unspecified and equal trees could otherwise
  // give different texts.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info;
    lstat(entry.path().c_str(), &info);
    // Relative to the root, since the two runs of a case have different scratch directories. The
    // mode is included so that a copy that changes permissions shows up.
    entries[fs::relative(entry.path(), root).string()] =
        std::to_string(info.st_mode & 0777) + " " +
        (entry.is_regular_file() ? ReadFile(entry.path().string()) : "");
  }
  std::string listing;
  for (const auto& [name, text] : entries) listing += name + ": " + text + "\n";
  return listing;
}

// Runs the case through `batch_of` in a fresh tree; returns what each call
// answered and the tree afterwards.
std::string RunCase(
    const Case& c,
    const std::function<std::unique_ptr<FileBatch>(
        PosixFileSystem&, std::string_view, std::string_view)>& batch_of) {
  ScratchDirectory scratch;
  for (const auto& [name, text] : c.files) WriteFile(scratch / name, text);
  // Permissions come after the contents, as a read-only file could not be written by an ordinary
  // user.
  for (const std::string& name : c.read_only) {
    chmod((scratch / name).c_str(), 0444);
  }
  // Made for each case, so that with `nowhere` as the source the target is still there and only
  // the source is missing.
  fs::create_directories(scratch.path() / "dst");
  // The scratch root is the current directory, so `src` and `dst` are found below it.
  PosixFileSystem files(DefaultDriveMap(), scratch.path().string());
  std::unique_ptr<FileBatch> batch = batch_of(files, c.directory, c.target);
  std::string answers;
  // The list is complete before the first file is touched, so names made in the loop do not join
  // it.
  for (const FoundFile& found : batch->FindFiles(c.pattern, 0)) {
    answers += found.name + " ";
    if (c.rename) {
      answers += std::to_string(
                     batch->RenameFile(found.name, c.target_name(found.name))) +
                 "\n";
    } else if (std::string_view(c.target).empty()) {
      answers += batch->DeleteFile(found.name) ? "deleted\n" : "kept\n";
    } else {
      answers += std::to_string(
                     batch->CopyFile(found.name, c.target_name(found.name))) +
                 "\n";
    }
  }
  return answers + Listing(scratch.path());
}

// Cuts at the first dot: x.txt with .BAK gives x.BAK. A name without a dot is kept whole, as
// substr takes npos to mean up to the end.
std::string WithExtension(const std::string& name, const char* extension) {
  return name.substr(0, name.find('.')) + extension;
}

// The batch opens each directory once and reaches files from it; what it
// does must be what the path calls do, name by name.
TEST(PosixFileBatchTest, DoesWhatThePathCallsDo) {
  const std::vector<Case> cases = {
      {"targets found without regard to case, the smallest spelling first",
       {{"src/a.txt", "one"},
        {"src/B.TXT", "two"},
        {"src/c.txt", "three"},
        {"src/.h.txt", "hidden"},
        {"dst/A.TXT", "old"},
        {"dst/b.txt", "old b"},
        {"dst/B.txt", "old B"}},
       {},
       "src",
       "dst",
       "*.TXT",
       [](const std::string& name) { return name; }},
      {"names the batch made are found again in another case",
       {{"src/x.txt", "small"}, {"src/X.TXT", "capital"}, {"src/y.doc", ""}},
       {},
       "src",
       "src",
       "*.*",
       [](const std::string& name) { return WithExtension(name, ".BAK"); }},
      {"read-only targets and the source itself are refused",
       {{"src/keep.txt", "new"}, {"dst/KEEP.TXT", "locked"}, {"src/self", "s"}},
       {"dst/KEEP.TXT"},
       "src",
       "dst",
       "*",
       [](const std::string& name) {
         // Seen from `dst` this leads back to the file being copied, so source and target are the
         // same file.
         return name == "self" ? "../src/self" : name;
       }},
      {"deleting: writable regular files only",
       {{"src/a.tmp", "a"}, {"src/b.tmp", "b"}, {"src/c.txt", "c"}},
       {"src/b.tmp"},
       "src\\",
       "",
       "*.TMP",
       nullptr},
      {"a directory that does not exist",
       {{"src/a.txt", "a"}},
       {},
       "nowhere",
       "dst",
       "*.*",
       [](const std::string& name) { return name; }},
      // A new name held by another file in any case is refused, also one
      // that an earlier rename of the same command gave; a new spelling of
      // a file's own name is not.
      {"renaming: never onto another file",
       {{"src/a.txt", "a"},
        {"src/b.txt", "b"},
        {"src/B.OLD", "old b"},
        {"src/c.txt", "c"},
        {"src/d.txt", "d"},
        {"src/e.txt", "e"}},
       {},
       "src",
       "",
       "*.txt",
       [](const std::string& name) {
         // Among the names equal to A.TXT the file meets only itself, so this rename goes through.
         if (name == "a.txt") return std::string("A.TXT");
         if (name == "c.txt") return std::string("d.txt");
         if (name == "e.txt") return std::string("E.OLD");
         // b.txt asks for b.old, which B.OLD already holds in another case, and is refused; d.txt
         // asks for d.old, which is free.
         return WithExtension(name, ".old");
       },
       true},
      {"renaming: a file onto its own name",
       {{"src/same.txt", "s"}},
       {},
       "src",
       "",
       "*",
       [](const std::string& name) { return name; },
       true},
  };
  for (const Case& c : cases) {
    const std::string batched =
        RunCase(c, [](PosixFileSystem& files, std::string_view directory,
                      std::string_view target) {
          return files.OpenBatch(directory, target);
        });
    const std::string joined =
        RunCase(c, [](PosixFileSystem& files, std::string_view directory,
                      std::string_view target) {
          // The qualified name passes over PosixFileSystem's override and takes the base class's
          // batch.
          return files.FileSystem::OpenBatch(directory, target);
        });
    // Prints `what`, since the two texts alone do not tell which case differs.
    EXPECT_EQ(batched, joined) << c.what;
  }
}

// REN reads its directory once, however many files it renames.
TEST(PosixFileBatchTest, ARenameOfManyFilesReadsTheDirectoryOnce) {
  ScratchDirectory scratch;
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) {
    WriteFile(scratch / ("f" + std::to_string(i) + ".txt"), "x");
  }
  PosixFileSystem files(DefaultDriveMap(), scratch.path().string());
  // Built directly, because OpenBatch hands back a FileBatch pointer and `listings` is declared in
  // PosixFileBatch.
  PosixFileBatch batch(scratch.path().string(), "");
  int renamed = 0;
  for (const FoundFile& found : batch.FindFiles("*.TXT", 0)) {
    // f7.txt becomes f7.old, so no two files ask for the same name.
    const std::string name = WithExtension(found.name, ".old");
    if (batch.RenameFile(found.name, name) == dos_error::kNone) ++renamed;
  }
  EXPECT_EQ(renamed, kFiles);
  // The search does the one reading, and the renames find `names_read` already set. A reading for
  // each rename as well would make it 301.
  EXPECT_EQ(batch.listings(), 1);
  // Counted through the file system object, which looks at the disk and not at the batch's index.
  EXPECT_EQ(files.FindFiles(scratch / "*.old", 0).size(), size_t{kFiles});
}

// Where one may write but not list, names are taken as written.
TEST(PosixFileBatchTest, CopiesIntoADirectoryItCannotList) {
  // Root may list a directory whatever its mode, so the branch for unknown names would not be
  // reached.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
  ScratchDirectory scratch;
  WriteFile(scratch / "src/a.txt", "a");
  fs::create_directories(scratch.path() / "drop");
  // Mode 0333 allows writing and searching but not reading. The batch still gets its descriptor,
  // as O_PATH needs no read permission on the directory itself; only the listing fails.
  chmod((scratch / "drop").c_str(), 0333);
  PosixFileSystem files(DefaultDriveMap(), scratch.path().string());
  std::unique_ptr<FileBatch> batch = files.OpenBatch("src", "drop");
  // EXPECT and not ASSERT, so that the mode is restored below even when the copy fails.
  EXPECT_EQ(batch->CopyFile("a.txt", "A.TXT"), dos_error::kNone);
  // Readable again, since removing the tree means listing this directory; the check that follows
  // needs only search permission.
  chmod((scratch / "drop").c_str(), 0755);
  EXPECT_EQ(ReadFile(scratch / "drop/A.TXT"), "a");
}

}  // namespace
}  // namespace brisquel
