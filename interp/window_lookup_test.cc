#include "interp/window_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_host.h"

namespace brisquel {
namespace {

TEST(FindWindowByTitleTest, TopmostWindowWhoseTitleBeginsWithTheText) {
  // Z order, topmost first: "Éditeur", "Notepad - a.txt", the hidden
  // "Notepad - b.txt", the main window.
  testing::TestMachine host(R"({"windows": [
    {"title": "\u00c9diteur"},
    {"title": "Notepad - a.txt"},
    {"title": "Notepad - b.txt", "state": "hidden"}
  ]})");
  Desktop& desktop = host.desktop;
  const WindowHandle accented = host.Window(0);
  const WindowHandle upper = host.Window(1);
  const WindowHandle lower = host.Window(2);
  EXPECT_EQ(FindWindowByTitle(desktop, "NOTEPAD"), upper);
  EXPECT_EQ(FindWindowByTitle(desktop, "notepad - B"), lower);  // hidden too
  EXPECT_EQ(FindWindowByTitle(desktop,
                              "\xC3\xA9"
                              "dit"),
            accented);
  EXPECT_EQ(FindWindowByTitle(desktop, "Notepad - a.txt and more"), 0);
  EXPECT_EQ(FindWindowByTitle(desktop, "Word"), 0);
  EXPECT_EQ(FindWindowByTitle(desktop, ""), desktop.TopLevelWindows().front());
}

// 63 characters reach, counted as characters so that a title in another
// script matches as far as a Latin one does.
TEST(FindWindowByTitleTest, ComparesAtMost63CharactersOfATitle) {
  std::string greek;
  for (int i = 0; i < 70; ++i) greek += "\xce\xb1";  // alpha
  // A title of 70 alphas over one of 100 x's.
  testing::TestMachine host(R"({"windows": [{"title": ")" + greek +
                            R"("}, {"title": ")" + std::string(100, 'x') +
                            R"("}]})");
  Desktop& desktop = host.desktop;
  const WindowHandle other = host.Window(0);
  const WindowHandle latin = host.Window(1);
  EXPECT_EQ(FindWindowByTitle(desktop, std::string(63, 'X')), latin);
  EXPECT_EQ(FindWindowByTitle(desktop, std::string(64, 'x')), 0);

  std::string prefix;
  for (int i = 0; i < 63; ++i) prefix += "\xce\x91";  // capital alpha
  EXPECT_EQ(FindWindowByTitle(desktop, prefix), other);
  EXPECT_EQ(FindWindowByTitle(desktop, prefix + "Î"), 0);
}

}  // namespace
}  // namespace brisquel
