// A built-in desktop over a fixture text, for the tests of host/sim.
#ifndef BRISQUEL_TESTS_SUPPORT_SIM_TEST_HARNESS_H_
#define BRISQUEL_TESTS_SUPPORT_SIM_TEST_HARNESS_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/sim/sim_desktop.h"
#include "host/sim/sim_fixture.h"
#include "tests/support/trace_reader.h"

namespace brisquel::sim_testing {

// Handles as the desktop hands them out: the desktop, the main window, then
// the fixture's windows from kFirst on.
inline constexpr WindowHandle kDesktop = 0x0100;
inline constexpr WindowHandle kMain = 0x0101;
inline constexpr WindowHandle kFirst = 0x0102;

class DesktopHarness : public ::testing::Test {
 protected:
  void Load(std::string_view json) {
    SimFixture fixture;
    std::string error;
    ASSERT_TRUE(ParseSimFixture(json, &fixture, &error)) << error;
    ASSERT_TRUE(desktop.Load(fixture, &error)) << error;
  }

  // The records made since the last call, without their line prefix.
  std::vector<std::string> TakeRecords() { return records_.Take(); }

  void PollUntil(uint64_t elapsed) {
    while (clock.Elapsed() < elapsed) desktop.Poll();
  }

  SimClock clock;
  Trace trace;
  SimDesktop desktop{clock, trace};

 private:
  testing::TraceReader records_{trace};
};

}  // namespace brisquel::sim_testing

#endif  // BRISQUEL_TESTS_SUPPORT_SIM_TEST_HARNESS_H_
