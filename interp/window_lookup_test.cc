#include "interp/window_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_host.h"

namespace brisquel {
namespace {

TEST(FindWindowByTitleTest, TopmostWindowWhoseTitleBeginsWithTheText) {
  testing::FakeDesktop desktop;
  const WindowHandle lower = desktop.AddWindow("Notepad - b.txt");
  const WindowHandle upper = desktop.AddWindow("Notepad - a.txt");
  const WindowHandle accented = desktop.AddWindow(
      "\xC3\x89"
      "diteur");
  desktop.Find(lower)->visible = false;
  EXPECT_EQ(FindWindowByTitle(desktop, "NOTEPAD"), upper);
  EXPECT_EQ(FindWindowByTitle(desktop, "notepad - B"), lower);  // hidden too
  EXPECT_EQ(FindWindowByTitle(desktop,
                              "\xC3\xA9"
                              "dit"),
            accented);
  EXPECT_EQ(FindWindowByTitle(desktop, "Notepad - a.txt and more"), 0);
  EXPECT_EQ(FindWindowByTitle(desktop, "Word"), 0);
  EXPECT_EQ(FindWindowByTitle(desktop, ""), desktop.windows.front().handle);
}

// 63 characters reach, counted as characters so that a title in another
// script matches as far as a Latin one does.
TEST(FindWindowByTitleTest, ComparesAtMost63CharactersOfATitle) {
  testing::FakeDesktop desktop;
  const WindowHandle latin = desktop.AddWindow(std::string(100, 'x'));
  EXPECT_EQ(FindWindowByTitle(desktop, std::string(63, 'X')), latin);
  EXPECT_EQ(FindWindowByTitle(desktop, std::string(64, 'x')), 0);

  std::string greek;
  for (int i = 0; i < 70; ++i) greek += "\xce\xb1";  // alpha
  const WindowHandle other = desktop.AddWindow(greek);
  std::string prefix;
  for (int i = 0; i < 63; ++i) prefix += "\xce\x91";  // capital alpha
  EXPECT_EQ(FindWindowByTitle(desktop, prefix), other);
  EXPECT_EQ(FindWindowByTitle(desktop, prefix + "Î"), 0);
}

}  // namespace
}  // namespace brisquel
