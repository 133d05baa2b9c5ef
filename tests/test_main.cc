// Test entry: every test runs with HOME and XDG_CONFIG_HOME pointing into a
// fresh temporary directory, so no test touches the user's configuration.
// Every trace record a test makes must have a documented form
// (docs/reference/trace.md), so that no kind of record goes undocumented.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "host/trace.h"
#include "tests/trace_forms.h"

namespace {

void CheckTraceRecord(std::string_view record) {
  std::string error;
  const brisquel::TraceForms& forms =
      brisquel::DocumentedTraceForms(BRISQUEL_SOURCE_DIR, &error);
  if (!error.empty()) {
    ADD_FAILURE() << "the trace record forms cannot be read: " << error;
  } else if (!forms.Documented(record)) {
    ADD_FAILURE() << "a trace record of no form documented in "
                     "docs/reference/trace.md: "
                  << record;
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  brisquel::Trace::SetObserver(CheckTraceRecord);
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
