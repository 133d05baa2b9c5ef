// Expected dialogs and variable reads shared by the runner, dispatcher,
// control-flow and error-trap tests.
#ifndef BRISQUEL_TESTS_SUPPORT_RUNNER_TEST_SUPPORT_H_
#define BRISQUEL_TESTS_SUPPORT_RUNNER_TEST_SUPPORT_H_

#include <ostream>
#include <string>
#include <vector>

#include "host/dialogs.h"
#include "interp/statement.h"
#include "tests/support/test_host.h"

namespace brisquel::testing {

// Readable failure output for box comparisons.
inline void PrintTo(const ShownBox& box, std::ostream* out) {
  *out << "{\"" << box.text << "\", \"" << box.caption << "\", 0x" << std::hex
       << box.style << std::dec << "}";
}

inline ShownBox ParseBox(const std::string& message, int line) {
  return {message + " on line " + std::to_string(line) +
              ".\n\nContinue with next line?",
          "Brisquel", mb::kYesNo | mb::kIconExclamation};
}

// Differs from ParseBox() in three ways: two spaces instead of the empty line, "- Error" in the
// caption, and no icon in the style.
inline ShownBox CommandBox(const std::string& message, int line) {
  return {message + " on line " + std::to_string(line) +
              ".  Continue with next line?",
          "Brisquel - Error", mb::kYesNo};
}

// The line number goes into the text, the error code only into the caption: code 7 gives "Brisquel
// - Fatal Error #7".
inline ShownBox FatalBox(int code, int line) {
  return {"An unknown and/or unrecoverable error has occurred on line " +
              std::to_string(line) +
              ".  Terminating current batch job.  Please report the problem "
              "to Kestrovia.",
          "Brisquel - Fatal Error #" + std::to_string(code),
          mb::kOk | mb::kIconStop};
}

// Carries no line number, unlike the other boxes here.
inline ShownBox UserBreakBox() {
  return {"USER_BREAK", "Brisquel", mb::kOk};
}

// Has no line number or full stop, as ParseBox() and CommandBox() append those.
inline const std::string kCannotUseMessage =
    "You cannot use the command specified";

// #A ... #Z, !A ... !Z and the long array, which outlive the job that set them.
inline int32_t IntVar(TestMachine& t, char letter) {
  // Variables are numbered from 0: 'A' is 0 and 'Z' is 25. The letter must be upper case, since
  // 'a' would give 32.
  return t.machine.vars.ReadNumber(var_type::kInteger,
                                   static_cast<uint16_t>(letter - 'A'));
}
inline int32_t LongVar(TestMachine& t, char letter) {
  return t.machine.vars.ReadNumber(var_type::kLong,
                                   static_cast<uint16_t>(letter - 'A'));
}
// Reads elements 0 to count - 1; a count of 0 gives an empty list.
inline std::vector<int32_t> LongArray(TestMachine& t, int count) {
  std::vector<int32_t> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(t.machine.vars.ReadNumber(var_type::kLongElement,
                                               static_cast<uint16_t>(i)));
  }
  return values;
}

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_RUNNER_TEST_SUPPORT_H_
