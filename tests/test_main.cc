// Test entry: every test runs with HOME and XDG_CONFIG_HOME pointing into a
// fresh temporary directory, so no test touches the user's configuration.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string pattern =
      (std::filesystem::temp_directory_path() / "brisquel-test-XXXXXX")
          .string();
  if (mkdtemp(pattern.data()) == nullptr) return 2;
  std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "home" / ".config");
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "home" / ".config").c_str(), 1);
  int status = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return status;
}
