// Test helper: a Machine whose file layer is the real Linux one, over drives
// C: and D: rooted in a scratch directory (C: current, at its root), with the
// built-in desktop and the in-memory fakes for everything else.
#ifndef BRISQUEL_TESTS_SUPPORT_FILE_TEST_MACHINE_H_
#define BRISQUEL_TESTS_SUPPORT_FILE_TEST_MACHINE_H_

#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "host/posix/posix_file_system.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel::testing {

class FileTestMachine {
 public:
  FileTestMachine() {
    std::filesystem::create_directories(c_);
    std::filesystem::create_directories(d_);
  }

  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return fakes.RunCommand(command, args);
  }

  // Paths relative to the scratch directory ("c/SRC/a.txt").
  std::string Path(std::string_view relative) const {
    return scratch_ / relative;
  }
  void Write(std::string_view relative, std::string_view bytes = "x") {
    WriteFile(Path(relative), bytes);
  }
  std::string Read(std::string_view relative) const {
    return ReadFile(Path(relative));
  }
  bool Exists(std::string_view relative) const {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(Path(relative), error));
  }
  void MakeDirectory(std::string_view relative) {
    std::filesystem::create_directories(Path(relative));
  }
  // The names in a directory, sorted.
  std::vector<std::string> List(std::string_view relative) const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(Path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // False where the file system keeps no user extended attributes.
  bool SetDosAttribute(std::string_view relative, std::string_view hex) {
    std::string value(hex);
    return setxattr(Path(relative).c_str(), "user.DOSATTRIB", value.c_str(),
                    value.size() + 1, 0) == 0;
  }

  // In construction order: the drives' directories, the file layer over
  // them, the machine over that.
 private:
  ScratchDirectory scratch_;
  std::string c_ = scratch_ / "c";
  std::string d_ = scratch_ / "d";

 public:
  PosixFileSystem files{DriveMap{{'C', c_}, {'D', d_}}, c_};
  TestMachine fakes{files};
  SimDesktop& desktop = fakes.desktop;
  ManualBreakKey& break_key = fakes.break_key;
  Machine& machine = fakes.machine;
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_FILE_TEST_MACHINE_H_
