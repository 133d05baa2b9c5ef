/*
 * Checks the handle table through its public methods alone: handles stay stable while a window
 * lives, are not reused after it is forgotten, and end at the 16-bit limit. Each test builds its
 * own table, so numbering starts at 256 each time.
 */
#include "host/x11/x11_handle_table.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

TEST(X11HandleTableTest, HandlesAreStableAndNeverReused) {
  X11HandleTable table;
  WindowHandle a = table.HandleOf(0x400001);
  WindowHandle b = table.HandleOf(0x600003);
  EXPECT_EQ(a, 256);
  EXPECT_EQ(b, 257);
  EXPECT_EQ(table.HandleOf(0x400001), a);
  EXPECT_EQ(table.WindowOf(b), 0x600003u);

  // X may give a destroyed window's id to a new window: it must not come
  // back under the old handle.
  table.Forget(0x400001);
  EXPECT_EQ(table.WindowOf(a), 0u);
  WindowHandle again = table.HandleOf(0x400001);
  EXPECT_NE(again, a);
  EXPECT_EQ(table.WindowOf(again), 0x400001u);
}

TEST(X11HandleTableTest, NamesNothingOutsideWhatWasGivenOut) {
  X11HandleTable table;
  EXPECT_EQ(table.HandleOf(0), 0);
  EXPECT_EQ(table.WindowOf(0), 0u);
  EXPECT_EQ(table.WindowOf(255), 0u);
  EXPECT_EQ(table.WindowOf(256), 0u);
  table.HandleOf(7);
  EXPECT_EQ(table.WindowOf(257), 0u);
}

TEST(X11HandleTableTest, RunsOutAfterTheLastSixteenBitValue) {
  X11HandleTable table;
  // 0xFFFF - 255 is 65280, exactly the number of handles from 256 to 65535; window w gets handle
  // 255 + w.
  for (unsigned long w = 1; w <= 0xFFFF - 255; ++w) {
    ASSERT_NE(table.HandleOf(w), 0) << w;
  }
  EXPECT_EQ(table.WindowOf(0xFFFF), 0xFFFF - 255u);
  EXPECT_EQ(table.HandleOf(0x999999), 0);
}

}  // namespace
}  // namespace brisquel
