#include "host/sim/sim_break_key.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

class SwitchKey final : public BreakKey {
 public:
  uint16_t state = 0;
  uint16_t State() override { return state; }
};

TEST(SimBreakKeyTest, BreaksOnceWhenTheVirtualTimeComes) {
  SimClock clock;
  SimBreakKey key(clock, nullptr);
  key.SetBreakAt(5000);
  uint16_t snapshot = key.State();
  clock.Sleep(4999);
  EXPECT_EQ(key.State(), snapshot);
  clock.Sleep(1);
  uint16_t broken = key.State();
  EXPECT_NE(broken, snapshot);
  clock.Sleep(100000);
  EXPECT_EQ(key.State(), broken);  // a new job's snapshot sees no new break
}

TEST(SimBreakKeyTest, PassesTheTerminalKeyOnAndBreaksNeverCancel) {
  SimClock clock;
  SwitchKey terminal;
  terminal.state = 7;
  SimBreakKey key(clock, &terminal);
  key.SetBreakAt(10);
  uint16_t snapshot = key.State();
  terminal.state = 6;
  uint16_t after_terminal = key.State();
  EXPECT_NE(after_terminal, snapshot);

  // The terminal key going back exactly when the timed break comes.
  terminal.state = 7;
  clock.Sleep(10);
  EXPECT_NE(key.State(), after_terminal);
}

}  // namespace
}  // namespace brisquel
