// Script windows on a real X server: created, drawn into, kept when
// covered, destroyed alone or with their owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/test_bitmaps.h"
#include "host/x11/x11_connection.h"
#include "host/x11/x11_desktop.h"
#include "interp/window_lookup.h"
#include "tests/x11/x11_test_support.h"

// After the project's own headers: Xlib's macros would clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::Peer;
using testing::WaitUntil;

class X11ScriptWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) {
      GTEST_SKIP()
          << "needs an X display; run under tests/x11/run-under-xvfb.sh";
    }
    std::string error;
    connection_ = X11Connection::Open("", &error);
    ASSERT_TRUE(connection_) << error;
    desktop_ = std::make_unique<X11Desktop>(*connection_);
  }

  void Poll() { desktop_->Poll(); }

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

  std::unique_ptr<X11Connection> connection_;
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
  peers_.back()->Kill();
  EXPECT_TRUE(WaitUntil(
      [&] { return !desktop_->IsWindow(window) && !desktop_->IsWindow(inner); },
      [&] { Poll(); }));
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

}  // namespace
}  // namespace brisquel
