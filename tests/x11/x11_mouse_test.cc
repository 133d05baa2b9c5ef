// The mouse on a real X server: where MOUSE MOVE puts the pointer as
// xdotool reads it back, and the buttons as a client window receives them.
#include "host/x11/x11_mouse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/x11/x11_connection.h"
#include "tests/x11/x11_fixture.h"
#include "tests/x11/x11_test_support.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

namespace brisquel {
namespace {

using testing::Output;
using testing::WaitUntil;
using testing::X11Test;

// The pointer's position as xdotool reports it.
Point XdotoolPointer() {
  // xdotool prints the place first, as "x:123 y:45 ...", so sscanf takes the two numbers and
  // ignores the rest of the line.
  std::string text = Output("xdotool getmouselocation");
  // Output that does not parse leaves -1,-1, which no test asks for, so a caller that waits for a
  // place goes on polling instead of matching by chance.
  Point at{-1, -1};
  sscanf(text.c_str(), "x:%d y:%d", &at.x, &at.y);
  return at;
}

void PlacePointer(Point at) {
  Output("xdotool mousemove " + std::to_string(at.x) + " " +
         std::to_string(at.y));
  // The move goes through xdotool's own connection, so the helper waits until the server reports
  // the new place. ASSERT_TRUE needs a function that returns void, hence no result.
  ASSERT_TRUE(WaitUntil([&] { return XdotoolPointer() == at; }));
}

// Runs `script` with the program on the X11 desktop; its error output (where
// message boxes show) goes to `output`.
int RunProgram(const std::string& script, std::string* output) {
  // Numbers the scripts within this process: mouse0.bsq, mouse1.bsq and so on. HOME must be set.
  static int counter = 0;
  std::string path = std::string(getenv("HOME")) + "/mouse" +
                     std::to_string(counter++) + ".bsq";
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before the program starts. Binary mode keeps the \r\n line ends as given.
  std::ofstream(path, std::ios::binary) << script;
  int status = -1;
  *output = Output(std::string("(") + BRISQUEL_BINARY + " --desktop=x11 " +
                       path + " </dev/null 2>&1)",
                   &status);
  return status;
}

// A window of a client of its own that records the button events it gets.
class ClickTarget {
 public:
  // The window covers x 200 to 319 and y 150 to 269. The tests aim at offsets 10 and 60, both well
  // inside.
  static constexpr int kLeft = 200, kTop = 150, kSize = 120;

  ClickTarget() : display_(XOpenDisplay(nullptr)) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no frame, placed where asked
    // StructureNotifyMask brings the MapNotify that AwaitMapped() waits for; the other two bring
    // the clicks.
    attributes.event_mask =
        ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    window_ =
        XCreateWindow(display_, DefaultRootWindow(display_), kLeft, kTop, kSize,
                      kSize, 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    // Xlib only queues requests; the flush sends them now, before anyone waits for the result.
    XFlush(display_);
  }
  // Closing the connection also destroys the window it created.
  ~ClickTarget() { XCloseDisplay(display_); }

  bool AwaitMapped() {
    return WaitUntil([&] { return Read(), mapped_; });
  }
  // "press 1", "release 3", ... in the order they came.
  std::vector<std::string> AwaitButtons(size_t count) {
    // Everything received so far is returned, be it more than `count` or, after a timeout, less,
    // so a caller comparing whole lists notices both. Clearing the list lets the next call start
    // afresh.
    WaitUntil([&] { return Read(), buttons_.size() >= count; });
    std::vector<std::string> got = buttons_;
    buttons_.clear();
    return got;
  }

 private:
  void Read() {
    // XNextEvent blocks on an empty queue; asking XPending first lets Read() return so that
    // WaitUntil can check its condition.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == MapNotify) mapped_ = true;
      if (event.type == ButtonPress || event.type == ButtonRelease) {
        buttons_.push_back(
            std::string(event.type == ButtonPress ? "press " : "release ") +
            std::to_string(event.xbutton.button));
      }
    }
  }

  Display* display_;
  Window window_ = 0;
  bool mapped_ = false;
  std::vector<std::string> buttons_;
};

class X11MouseTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mouse_ = std::make_unique<X11Mouse>(*connection_);
    ASSERT_TRUE(mouse_->available());
  }
  // Built on the base class's connection_, and destroyed before it because derived members go
  // first.
  std::unique_ptr<X11Mouse> mouse_;
};

TEST_F(X11MouseTest, CursorPosIsTheServersPointer) {
  // The last point is the bottom right pixel of a 1024 x 768 screen, so the server's screen must
  // be at least that large.
  for (Point at : {Point{0, 0}, Point{123, 45}, Point{1023, 767}}) {
    PlacePointer(at);
    EXPECT_EQ(mouse_->CursorPos(), at);
  }
}

TEST_F(X11MouseTest, MouseMoveLandsWhereTheArithmeticSays) {
  struct Case {
    const char* speed;
    Point from;
    Point target;
    Point lands;
  };
  // Speed 0 lands on the target, 1 goes half the way and 2 a quarter. From 40,60 to 100,100 the
  // distance is 60,40: speed 1 adds 30,20 and gives 70,80; speed 2 adds 15,10 and gives 55,70.
  const Case cases[] = {
      {"0", {40, 60}, {100, 100}, {100, 100}},
      {"0", {500, 400}, {20, 700}, {20, 700}},
      {"1", {40, 60}, {100, 100}, {70, 80}},
      // (-7) / 2 is -3: the quotient is truncated toward zero.
      {"1", {500, 400}, {493, 380}, {497, 390}},
      {"2", {40, 60}, {100, 100}, {55, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("speed ") + c.speed + " to " +
                 std::to_string(c.target.x) + "," + std::to_string(c.target.y));
    // Where the pointer lands depends on where it starts, so each case sets the start again.
    PlacePointer(c.from);
    std::string output;
    int status = RunProgram(
        std::string("SetEntry \"windows\" \"MouseSpeed\" \"") + c.speed +
            "\"\r\nMouse Move " + std::to_string(c.target.x) + " " +
            std::to_string(c.target.y) + "\r\n",
        &output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_TRUE(WaitUntil([&] { return XdotoolPointer() == c.lands; }))
        << "pointer at " << XdotoolPointer().x << "," << XdotoolPointer().y;
  }
}

TEST_F(X11MouseTest, ButtonsReachTheClientUnderThePointer) {
  ClickTarget target;
  ASSERT_TRUE(target.AwaitMapped());
  PlacePointer({ClickTarget::kLeft + 10, ClickTarget::kTop + 10});
  struct Case {
    uint16_t flags;
    const char* seen;
  };
  // Each press is followed by its release, so no button is still held when the next one is tried.
  const Case cases[] = {
      {mouse_flag::kLeftDown, "press 1"},
      {mouse_flag::kLeftUp, "release 1"},
      {mouse_flag::kMiddleDown, "press 2"},
      {mouse_flag::kMiddleUp, "release 2"},
      {mouse_flag::kRightDown, "press 3"},
      {mouse_flag::kRightUp, "release 3"},
  };
  for (const Case& c : cases) {
    mouse_->SendEvent(c.flags, 0, 0);
    EXPECT_EQ(target.AwaitButtons(1), std::vector<std::string>{c.seen});
  }
}

TEST_F(X11MouseTest, ScriptClicksReachTheClient) {
  ClickTarget target;
  ASSERT_TRUE(target.AwaitMapped());
  PlacePointer({ClickTarget::kLeft + 60, ClickTarget::kTop + 60});
  std::string output;
  ASSERT_EQ(RunProgram("Mouse RIGHT DCLICK\r\nMouse left click\r\n", &output),
            0)
      << output;
  // DCLICK is two full clicks of button 3; the left click adds one of button 1, six events in all.
  EXPECT_EQ(target.AwaitButtons(6),
            (std::vector<std::string>{"press 3", "release 3", "press 3",
                                      "release 3", "press 1", "release 1"}));
}

}  // namespace
}  // namespace brisquel
