// Script windows on a real X server: created, drawn into (text in any
// script), kept when covered, destroyed alone or with their owner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "interp/window_lookup.h"
#include "tests/support/test_bitmaps.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

// After the project's own headers: Xlib's macros would clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::Peer;
using testing::WaitUntil;
using testing::X11Test;

class X11ScriptWindowTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    desktop_ = std::make_unique<X11Desktop>(*connection_, &trace_);
  }

  void Poll() { desktop_->Poll(); }
  std::string Xprop(WindowHandle window, const std::string& property) {
    return Output("xprop -id " + std::to_string(desktop_->XWindow(window)) +
                  " " + property);
  }
  // The window records written since `from`, without their line numbers.
  std::vector<std::string> WindowRecords(size_t from = 0) {
    std::vector<std::string> records;
    for (size_t i = from; i < trace_.records().size(); ++i) {
      const std::string& record = trace_.records()[i];
      size_t at = record.find(": window ");
      if (at != std::string::npos) records.push_back(record.substr(at + 9));
    }
    return records;
  }

  WindowHandle OpenPeer(const std::string& title) {
    peers_.push_back(std::make_unique<Peer>(std::vector<std::string>{
        "xmessage", "-title", title, "-geometry", "+500+400", "owner"}));
    WindowHandle found = 0;
    WaitUntil(
        [&] {
          found = FindWindowByTitle(*desktop_, title);
          return found != 0 && desktop_->IsVisible(found);
        },
        [&] { Poll(); });
    return found;
  }

  // The colour on screen at a point of the window, 0xRRGGBB; -1 if unread.
  long PixelAt(WindowHandle window, int x, int y) {
    Display* d = connection_->display();
    X11ErrorTrap trap(d);
    XImage* image =
        XGetImage(d, desktop_->XWindow(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &colour);
    return (colour.red >> 8) << 16 | (colour.green >> 8) << 8 |
           (colour.blue >> 8);
  }

  // What the screen shows of a part of the window, 0xRRGGBB row by row:
  // read from the root, so that a window over it counts (the server may
  // keep a covered window's own contents).
  std::vector<long> OnScreen(WindowHandle window, int x, int y, int width,
                             int height) {
    Display* d = connection_->display();
    X11ErrorTrap trap(d);
    int left = 0;
    int top = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, desktop_->XWindow(window), DefaultRootWindow(d), x,
                          y, &left, &top, &child);
    XImage* image = XGetImage(
        d, DefaultRootWindow(d), left, top, static_cast<unsigned>(width),
        static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<XColor> colours;
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        colours.push_back(XColor{});
        colours.back().pixel = XGetPixel(image, column, row);
      }
    }
    XDestroyImage(image);
    XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), colours.data(),
                 static_cast<int>(colours.size()));
    std::vector<long> rgb;
    for (const XColor& c : colours) {
      rgb.push_back((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
    }
    return rgb;
  }

  // The text-dark pixels ('#', the rest '.') of a part of the window on
  // screen, a row a line.
  std::string DarkPixels(WindowHandle window, int x, int y, int width,
                         int height) {
    std::string dark;
    std::vector<long> rgb = OnScreen(window, x, y, width, height);
    for (size_t i = 0; i < rgb.size(); ++i) {
      bool is_dark = (rgb[i] & 0x808080) == 0;
      dark += is_dark ? '#' : '.';
      if ((i + 1) % static_cast<size_t>(width) == 0) dark += '\n';
    }
    return dark;
  }

  WindowHandle ShownScriptWindow(const Rect& rect) {
    WindowHandle window = desktop_->CreateScriptWindow(rect, 0);
    if (window == 0 || !desktop_->ShowWindow(window, ShowCommand::kShow) ||
        !WaitUntil([&] { return desktop_->IsVisible(window); },
                   [&] { Poll(); })) {
      return 0;
    }
    return window;
  }

  Trace trace_;
  std::unique_ptr<X11Desktop> desktop_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

// A 2 x 2 bitmap: red, green on the top row; blue, white below.
std::string FourColourBitmap() {
  testing::BmpSpec spec;
  std::string bmp = testing::MakeBmp(spec);
  const size_t bits = bmp.size() - 16;  // two rows of 6 bytes and 2 of pad
  const unsigned char rows[16] = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0,
                                  0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0};
  // Stored bottom row first, each pixel blue, green, red.
  for (size_t i = 0; i < 16; ++i) bmp[bits + i] = static_cast<char>(rows[i]);
  return bmp;
}

TEST_F(X11ScriptWindowTest, CreatedDrawnIntoKeptAndDestroyed) {
  WindowHandle owner = OpenPeer("BrisquelPeer Owner");
  ASSERT_NE(owner, 0);
  const Rect rect{50, 60, 50 + 199, 60 + 119};
  WindowHandle window = desktop_->CreateScriptWindow(rect, owner);
  ASSERT_NE(window, 0);
  EXPECT_FALSE(desktop_->IsVisible(window));
  EXPECT_EQ(FindWindowByTitle(*desktop_, "UserWindow"), window);
  EXPECT_EQ(desktop_->ClassName(window), "VantrelBClass");
  EXPECT_EQ(desktop_->Owner(window), owner);

  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShow));
  ASSERT_TRUE(
      WaitUntil([&] { return desktop_->IsVisible(window); }, [&] { Poll(); }));
  Rect read;
  ASSERT_TRUE(desktop_->GetWindowRect(window, &read));
  EXPECT_EQ(read, rect);  // no title bar or frame around it

  EXPECT_TRUE(desktop_->FillWindow(window, Rgb{200, 0, 0}));
  EXPECT_TRUE(desktop_->DrawText(window, 20, 40, "Hello, Welt \xC3\xA4"));
  EXPECT_TRUE(desktop_->DrawBitmap(window, 10, 10, FourColourBitmap()));
  EXPECT_FALSE(desktop_->DrawBitmap(window, 10, 10, "BM not a bitmap"));

  // Unmapping loses what the server had drawn; the backing brings it back.
  // Window pixels: a black border of one, then client pixel (x, y) at
  // (x + 1, y + 1).
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kHide));
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShow));
  auto drawn = [&] {
    return PixelAt(window, 0, 0) == 0 && PixelAt(window, 199, 119) == 0 &&
           PixelAt(window, 150, 100) == 0xC80000 &&
           PixelAt(window, 11, 11) == 0xFF0000 &&
           PixelAt(window, 12, 11) == 0x00FF00 &&
           PixelAt(window, 11, 12) == 0x0000FF &&
           PixelAt(window, 12, 12) == 0xFFFFFF;
  };
  EXPECT_TRUE(WaitUntil(drawn, [&] { Poll(); }))
      << "pixels " << std::hex << PixelAt(window, 0, 0) << " "
      << PixelAt(window, 150, 100) << " " << PixelAt(window, 11, 11) << " "
      << PixelAt(window, 12, 11);

  std::string shot = testing::ArtifactDirectory() + "/desktop-" +
                     testing::WindowManager() + ".png";
  int status = -1;
  Output("import -window root '" + shot + "'", &status);
  EXPECT_EQ(status, 0) << "no screenshot at " << shot;

  std::string id = std::to_string(desktop_->XWindow(window));
  EXPECT_FALSE(desktop_->DestroyWindow(owner));  // not ours to destroy
  ASSERT_TRUE(desktop_->DestroyWindow(window));
  EXPECT_FALSE(desktop_->IsWindow(window));
  EXPECT_FALSE(desktop_->FillWindow(window, Rgb{}));
  Output("xwininfo -id " + id, &status);
  EXPECT_NE(status, 0);
}

// Characters beyond Latin-1 show as themselves: neither as the '?' of a
// Latin-1 font nor as the sign of a character the font lacks.
TEST_F(X11ScriptWindowTest, TextBeyondLatin1IsDrawnAndKept) {
  const Rect rect{100, 100, 100 + 279, 100 + 99};
  WindowHandle window = ShownScriptWindow(rect);
  ASSERT_NE(window, 0);
  // The last two are not in the usual monospace font, but in its sans
  // sibling.
  const std::vector<std::string> characters = {"ż", "ł", "ć", "Α", "Γ", "Ж",
                                               "ж", "€", "д", "א", "ẞ"};
  constexpr int kCell = 20;
  // Each character on the top row, a '?' right below it; and the sign of a
  // character that no font has.
  for (size_t i = 0; i < characters.size(); ++i) {
    int x = 10 + static_cast<int>(i) * kCell;
    ASSERT_TRUE(desktop_->DrawText(window, x, 10, characters[i]));
    ASSERT_TRUE(desktop_->DrawText(window, x, 40, "?"));
  }
  const int no_font_x = 10 + static_cast<int>(characters.size()) * kCell;
  ASSERT_TRUE(desktop_->DrawText(window, no_font_x, 40, "\U0010FFFD"));
  ASSERT_TRUE(desktop_->DrawText(window, 10, 70, "Zażółć ΑΒΓ Жж €"));
  // Window pixel = client pixel + 1 (the border).
  auto cell = [&](size_t i, int y) {
    return DarkPixels(window, 11 + static_cast<int>(i) * kCell, y + 1, kCell,
                      16);
  };
  const std::string no_font = cell(characters.size(), 40);
  std::vector<std::string> drawn;
  for (size_t i = 0; i < characters.size(); ++i) {
    drawn.push_back(cell(i, 10));
    EXPECT_NE(drawn[i].find('#'), std::string::npos)
        << characters[i] << " left no mark:\n"
        << drawn[i];
    EXPECT_NE(drawn[i], cell(i, 40)) << characters[i] << " looks like '?':\n"
                                     << drawn[i];
    EXPECT_NE(drawn[i], no_font) << characters[i] << " found no font:\n"
                                 << drawn[i];
  }

  std::string shot = testing::ArtifactDirectory() + "/script-text-" +
                     testing::WindowManager() + ".png";
  int status = -1;
  Output("import -window root '" + shot + "'", &status);
  EXPECT_EQ(status, 0) << "no screenshot at " << shot;

  // A window over it, out of the window manager's hands so that it surely
  // lies on top, and gone again: the text comes back.
  Display* d = connection_->display();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0x0000FF;  // blue in the 24-bit TrueColor
  ::Window cover = XCreateWindow(d, DefaultRootWindow(d), rect.left, rect.top,
                                 static_cast<unsigned>(rect.Width()),
                                 static_cast<unsigned>(rect.Height()), 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, cover);
  EXPECT_TRUE(WaitUntil(
      [&] { return OnScreen(window, 30, 30, 1, 1) == std::vector<long>{0xFF}; },
      [&] { Poll(); }))
      << "not covered";
  XDestroyWindow(d, cover);
  XFlush(d);
  auto restored = [&] {
    for (size_t i = 0; i < characters.size(); ++i) {
      if (cell(i, 10) != drawn[i]) return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitUntil(restored, [&] { Poll(); })) << "after uncovering:\n"
                                                    << cell(0, 10);
  // Unmapped, the server surely forgets what it showed.
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kHide));
  ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShow));
  EXPECT_TRUE(WaitUntil(restored, [&] { Poll(); })) << "after mapping again:\n"
                                                    << cell(0, 10);
  desktop_->DestroyWindow(window);
}

// Broken UTF-8 shows as replacement characters in its text's place, and
// the rest of the text is still drawn.
TEST_F(X11ScriptWindowTest, BrokenTextShowsReplacementCharacters) {
  WindowHandle window = ShownScriptWindow(Rect{100, 250, 100 + 199, 250 + 79});
  ASSERT_NE(window, 0);
  constexpr long kGreen = 0x00FF00;
  ASSERT_TRUE(desktop_->FillWindow(window, Rgb{0, 255, 0}));
  // A cut sequence, a byte never used, a surrogate, a truncated end.
  ASSERT_TRUE(desktop_->DrawText(window, 10, 10,
                                 "ab\xC3(\xFF\xED\xA0\x80"
                                 "cd\xE2\x82"));
  ASSERT_TRUE(desktop_->DrawText(
      window, 10, 40, "ab\uFFFD(\uFFFD\uFFFD\uFFFD\uFFFDcd\uFFFD\uFFFD"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::string broken = DarkPixels(window, 11, 11, 150, 16);
        return broken.find('#') != std::string::npos &&
               broken == DarkPixels(window, 11, 41, 150, 16);
      },
      [&] { Poll(); }))
      << DarkPixels(window, 11, 11, 150, 16) << "\n"
      << DarkPixels(window, 11, 41, 150, 16);
  // The opaque box is where the text is, and nowhere else.
  EXPECT_EQ(PixelAt(window, 12, 12), 0xFFFFFF);
  EXPECT_EQ(PixelAt(window, 10, 12), kGreen);
  EXPECT_EQ(PixelAt(window, 190, 12), kGreen);
  EXPECT_EQ(PixelAt(window, 12, 30), kGreen);
  desktop_->DestroyWindow(window);
}

// A run's connection closes, and the next one may get the same address:
// nothing the text drawing kept may outlive the first.
TEST_F(X11ScriptWindowTest, TextDrawsOnConnectionAfterConnection) {
  // The fault shows as a wait for an answer that never comes: end the
  // binary then rather than hang until the suite's time-out.
  struct Watchdog {
    Watchdog() { alarm(60); }
    ~Watchdog() { alarm(0); }
  } watchdog;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    WindowHandle window = ShownScriptWindow(Rect{100, 100, 100 + 59, 100 + 29});
    ASSERT_NE(window, 0);
    ASSERT_TRUE(desktop_->DrawText(window, 5, 5, "Жж"));
    EXPECT_TRUE(WaitUntil(
        [&] {
          return DarkPixels(window, 6, 6, 20, 14).find('#') !=
                 std::string::npos;
        },
        [&] { Poll(); }));
    desktop_.reset();
    connection_.reset();
    std::string error;
    connection_ = X11Connection::Open("", &error);
    ASSERT_TRUE(connection_) << error;
    desktop_ = std::make_unique<X11Desktop>(*connection_);
  }
}

TEST_F(X11ScriptWindowTest, GoesWithItsOwner) {
  WindowHandle owner = OpenPeer("BrisquelPeer Doomed owner");
  ASSERT_NE(owner, 0);
  WindowHandle window =
      desktop_->CreateScriptWindow(Rect{10, 10, 109, 109}, owner);
  WindowHandle inner =
      desktop_->CreateScriptWindow(Rect{20, 20, 69, 69}, window);
  ASSERT_NE(window, 0);
  ASSERT_NE(inner, 0);
  desktop_->ShowWindow(window, ShowCommand::kShow);
  size_t from = trace_.records().size();
  peers_.back()->Kill();
  EXPECT_TRUE(WaitUntil(
      [&] { return !desktop_->IsWindow(window) && !desktop_->IsWindow(inner); },
      [&] { Poll(); }));
  // In the order the built-in desktop records a window closing with the
  // windows it owns (what else happens meanwhile is the window manager's).
  std::vector<std::string> records = WindowRecords(from);
  std::erase_if(records, [](const std::string& record) {
    return !record.starts_with("close ") && !record.starts_with("destroy ");
  });
  EXPECT_EQ(records,
            (std::vector<std::string>{"close " + std::to_string(owner),
                                      "destroy " + std::to_string(window),
                                      "destroy " + std::to_string(inner)}));
}

TEST_F(X11ScriptWindowTest, IsAnOwnedToolWindowOutOfTheTaskBar) {
  WindowHandle owner = OpenPeer("BrisquelPeer Owner");
  ASSERT_NE(owner, 0);
  WindowHandle window =
      desktop_->CreateScriptWindow(Rect{40, 40, 239, 139}, owner);
  ASSERT_NE(window, 0);
  char owner_id[32];
  snprintf(owner_id, sizeof owner_id, "0x%lx", desktop_->XWindow(owner));
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown == 0 ? "first shown" : "shown again");
    ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kShow));
    ASSERT_TRUE(WaitUntil([&] { return desktop_->IsVisible(window); },
                          [&] { Poll(); }));
    EXPECT_NE(Xprop(window, "WM_TRANSIENT_FOR").find(owner_id),
              std::string::npos);
    // Read once the window manager has taken the window: it keeps the
    // states it honours.
    std::string states = Xprop(window, "_NET_WM_STATE");
    EXPECT_NE(states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos)
        << states;
    EXPECT_NE(states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos)
        << states;
    // Hidden, the window manager forgets it and its states.
    ASSERT_TRUE(desktop_->ShowWindow(window, ShowCommand::kHide));
  }
}

TEST_F(X11ScriptWindowTest, DestroyTakesTheWindowsItOwns) {
  WindowHandle outer = desktop_->CreateScriptWindow(Rect{10, 10, 109, 109}, 0);
  WindowHandle inner =
      desktop_->CreateScriptWindow(Rect{20, 20, 69, 69}, outer);
  WindowHandle other = desktop_->CreateScriptWindow(Rect{0, 0, 9, 9}, 0);
  ASSERT_TRUE(desktop_->DestroyWindow(outer));
  EXPECT_FALSE(desktop_->IsWindow(inner));
  EXPECT_TRUE(desktop_->IsWindow(other));
}

// The same decoder as the built-in desktop's: an 8-bit run-length bitmap
// draws here too. Red, green on the top row; blue, white below.
TEST_F(X11ScriptWindowTest, DrawsARunLengthEncodedBitmap) {
  const unsigned char data[] = {1, 3, 1, 4, 0, 0,   // bottom: blue, white
                                1, 1, 1, 2, 0, 1};  // top: red, green; end
  testing::BmpSpec spec{2, 2, 8, 1};
  spec.image_size = sizeof(data);
  std::string bmp = testing::MakeBmp(spec);
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (size_t i = 0; i < 4; ++i) {
    testing::Put32(&bmp, 54 + 4 * (i + 1), colours[i]);
  }
  for (size_t i = 0; i < sizeof(data); ++i) {
    bmp[bmp.size() - sizeof(data) + i] = static_cast<char>(data[i]);
  }
  WindowHandle window = ShownScriptWindow(Rect{40, 40, 40 + 59, 40 + 59});
  ASSERT_NE(window, 0);
  ASSERT_TRUE(desktop_->DrawBitmap(window, 5, 5, bmp));
  auto drawn = [&] {
    return PixelAt(window, 6, 6) == 0xFF0000 &&
           PixelAt(window, 7, 6) == 0x00FF00 &&
           PixelAt(window, 6, 7) == 0x0000FF &&
           PixelAt(window, 7, 7) == 0xFFFFFF;
  };
  EXPECT_TRUE(WaitUntil(drawn, [&] { Poll(); }))
      << std::hex << PixelAt(window, 6, 6) << " " << PixelAt(window, 7, 7);
}

}  // namespace
}  // namespace brisquel
