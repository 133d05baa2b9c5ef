// Ctrl+Break on a real X server, pressed by a peer (xdotool) the way a user
// would: in process with the lock keys in each state, and against a whole
// run of the program.
#include "host/x11/x11_break_key.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/x11/x11_connection.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

namespace brisquel {
namespace {

using testing::Output;
using testing::WaitUntil;
using testing::X11Test;

class X11BreakKeyTest : public X11Test {};

// Whether xset reports the lock as on.
bool LockOn(const std::string& name) {
  std::string leds = Output("xset q");
  size_t at = leds.find(name + ":");
  return at != std::string::npos &&
         leds.compare(leds.find_first_not_of(' ', at + name.size() + 1), 2,
                      "on") == 0;
}

void SetLock(const std::string& key, const std::string& name, bool on) {
  if (LockOn(name) != on) Output("xdotool key " + key);
  ASSERT_TRUE(WaitUntil([&] { return LockOn(name) == on; }));
}

TEST_F(X11BreakKeyTest, CtrlBreakCountsWhateverTheLocks) {
  X11BreakKey key(*connection_, nullptr);
  ASSERT_TRUE(key.grabbed());
  struct Case {
    bool num;
    bool caps;
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true},
                 Case{true, true}}) {
    SCOPED_TRACE(std::string("num lock ") + (c.num ? "on" : "off") +
                 ", caps lock " + (c.caps ? "on" : "off"));
    SetLock("Num_Lock", "Num Lock", c.num);
    SetLock("Caps_Lock", "Caps Lock", c.caps);
    uint16_t before = key.State();
    // Pause alone is no break; it goes first, so once the Ctrl+Pause after
    // it has arrived, it would have been counted too.
    Output("xdotool key Pause key ctrl+Pause");
    ASSERT_TRUE(WaitUntil([&] { return key.State() != before; }));
    EXPECT_EQ(key.State(), static_cast<uint16_t>(before + 1));
  }
  SetLock("Num_Lock", "Num Lock", false);
  SetLock("Caps_Lock", "Caps Lock", false);
}

TEST_F(X11BreakKeyTest, TheTerminalsBreakCountsToo) {
  class Presses final : public BreakKey {
   public:
    uint16_t State() override { return count; }
    uint16_t count = 0;
  } terminal;
  X11BreakKey key(*connection_, &terminal);
  uint16_t before = key.State();
  terminal.count = 1;
  EXPECT_NE(key.State(), before);
}

TEST_F(X11BreakKeyTest, ReleasedWhenTheJobEnds) {
  {
    X11BreakKey key(*connection_, nullptr);
    ASSERT_TRUE(key.grabbed());
  }
  // Another program can take the key now.
  std::string error;
  auto other = X11Connection::Open("", &error);
  ASSERT_TRUE(other);
  X11BreakKey next(*other, nullptr);
  EXPECT_TRUE(next.grabbed());
}

}  // namespace
}  // namespace brisquel
