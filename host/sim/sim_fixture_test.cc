/*
 * Checks that JSON text becomes a SimFixture, that a SimHost loaded from it behaves accordingly,
 * and that wrong input is refused with an exact message. The first test follows one example all
 * the way from ParseSimFixture through SimHost::Load to the clock, desktop, keyboard and Break
 * key. The others stop at the parsed fixture or at the error string. Most messages are compared in
 * full, so rewording one in the readers means changing it here as well.
 */
#include "host/sim/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/sim/sim_host.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/sim_test_harness.h"

namespace brisquel {
namespace {

using sim_testing::kFirst;
using sim_testing::kMain;

// The tick count starts 296 below 2^32, so it wraps during the test's first Sleep. The main window
// is put at the bottom, and Notepad carries a nested menu, a plain child and an MDI client, which
// together exercise the recursive readers.
constexpr char kExample[] = R"({
  "screen": [800, 600],
  "clock": "1994-01-05T09:05:07",
  "tick_count": 4294967000,
  "lights": {"caps": false, "num": true, "scroll": false},
  "break_at_tick": 5000,
  "end_session": false,
  "system": {"winver": 300, "dosver": 500},
  "main_window": {"position": "bottom"},
  "windows": [
    {"title": "Notepad - README.TXT", "class": "Notepad",
     "rect": [10, 10, 409, 309], "state": "normal", "active": true,
     "focus": false, "owner": null, "task": 2,
     "menu": [{"text": "&File", "items": [
       {"text": "&Open...", "id": 10}, {"separator": true},
       {"text": "&Recent", "items": [{"text": "a.txt", "id": 20}]}]}],
     "children": [{"class": "Edit", "text": "hello", "focus": true},
                  {"class": "MDICLIENT",
                   "mdi_children": [{"title": "Doc1"}]}],
     "opens_at": 0, "closes_at": 3000}
  ]
})";

TEST(SimFixtureTest, TheDocumentedExampleSetsUpEveryService) {
  SimFixture fixture;
  std::string error;
  ASSERT_TRUE(ParseSimFixture(kExample, &fixture, &error)) << error;
  ASSERT_EQ(fixture.windows.size(), 1u);
  const SimWindowEntry& notepad = fixture.windows[0];
  // A null owner means the same as none, which is stored as -1 rather than as an index.
  EXPECT_EQ(notepad.owner, -1);
  EXPECT_EQ(notepad.task, 2);
  EXPECT_EQ(notepad.closes_at, 3000u);
  ASSERT_EQ(notepad.menu.size(), 1u);
  // The path is File, then its third entry Recent (the separator counts as an entry), then a.txt.
  EXPECT_EQ(notepad.menu[0].popup[2].popup[0].id, 20);

  Trace trace;
  // There is no terminal Break key here, so a change in the Break state can only come from the
  // fixture's break_at_tick.
  SimHost host(trace, nullptr, "/win", "/win/system");
  ASSERT_TRUE(host.Load(fixture, &error)) << error;
  SimDesktop& desktop = host.desktop();
  EXPECT_EQ(desktop.ScreenWidth(), 800);
  // The list runs from top to bottom: "position": "bottom" puts the main window behind Notepad.
  EXPECT_EQ(desktop.TopLevelWindows(),
            (std::vector<WindowHandle>{kFirst, kMain}));
  EXPECT_EQ(desktop.ActiveWindow(), kFirst);
  // Handles run on from kFirst with parents before their children: Notepad is kFirst, Edit +1,
  // MDICLIENT +2 and Doc1 +3. The active window stays the top-level one although the focus is in
  // its child.
  EXPECT_EQ(desktop.FocusWindow(), kFirst + 1);  // the Edit child
  EXPECT_EQ(desktop.WindowText(kFirst + 1), "hello");
  EXPECT_EQ(desktop.WindowText(kFirst + 3), "Doc1");
  // Doc1 is not marked active in the example, yet as the only MDI child it is the active one.
  EXPECT_EQ(desktop.MdiActiveChild(kFirst + 2), kFirst + 3);

  EXPECT_TRUE(host.keyboard().Lights().num);
  EXPECT_FALSE(host.keyboard().Lights().caps);
  EXPECT_EQ(host.system().WindowsVersion(), 300);
  EXPECT_EQ(host.system().DosVersion(), 500);
  // The example does not mention these flags, so the value is not taken from its text.
  EXPECT_EQ(host.system().WinFlags(), 0x28);
  // The directories come from the SimHost constructor, not from the fixture.
  EXPECT_EQ(host.system().WindowsDirectory(), "/win");

  SimClock& clock = host.clock();
  EXPECT_EQ(clock.TickCount(), 4294967000u);
  LocalTime now = clock.Now();
  EXPECT_EQ(now.hour, 9);
  EXPECT_EQ(now.weekday, 3);  // a Wednesday
  // The state is compared with this earlier reading, so the test depends only on whether it
  // changes, not on its value.
  uint16_t snapshot = host.break_key().State();
  // break_at_tick counts milliseconds from the start, not the tick count: at 4999 nothing has
  // happened yet, and the one further millisecond below reaches 5000.
  clock.Sleep(4999);
  EXPECT_EQ(host.break_key().State(), snapshot);
  // 4294967000 + 4999 = 4294971999, and less 2^32 (4294967296) that leaves 4703.
  EXPECT_EQ(clock.TickCount(), 4703u);  // wrapped
  clock.Sleep(1);
  EXPECT_NE(host.break_key().State(), snapshot);
  // The wall clock moves with the same sleeps: 5000 ms after 09:05:07 it shows 09:05:12.
  EXPECT_EQ(clock.Now().second, 12);
}

// Each key is optional, so "{}" is a valid fixture. The clock and the Break time stay unset
// instead of getting a value, which SimHost::Load takes as leaving those services alone.
TEST(SimFixtureTest, AnEmptyFixtureKeepsTheDefaults) {
  SimFixture fixture;
  std::string error;
  ASSERT_TRUE(ParseSimFixture("{}", &fixture, &error)) << error;
  EXPECT_EQ(fixture.screen_width, 640);
  EXPECT_EQ(fixture.screen_height, 480);
  EXPECT_FALSE(fixture.clock);
  EXPECT_FALSE(fixture.break_at_tick);
  EXPECT_EQ(fixture.windows_version, 310);
  EXPECT_EQ(fixture.dos_version, 622);
  EXPECT_TRUE(fixture.windows.empty());
}

// A fixture with one mistake and the whole message it must produce, path included.
struct BadFixture {
  const char* json;
  const char* error;
};

// Covers both single values, such as a wrong type or range, and rules between values, such as
// owner circles, two active windows or a closing time that is not after the opening time. A rule
// between values is reported at one chosen path: of two active windows, the second is named.
TEST(SimFixtureTest, ErrorsNameThePathOfTheWrongValue) {
  const BadFixture cases[] = {
      {R"([1])", "fixture: expected an object"},
      {R"({"colour": 1})", "colour: unknown key"},
      {R"({"screen": [640]})", "screen: expected 2 integers from 1 to 32767"},
      {R"({"screen": [0, 480]})",
       "screen: expected 2 integers from 1 to 32767"},
      {R"({"clock": "1994-02-30T00:00:00"})",
       "clock: expected a date and time such as \"1994-01-05T09:05:07\""},
      {R"({"break_at_tick": -1})",
       "break_at_tick: expected an integer from 0 to 4294967295"},
      {R"({"lights": {"caps": 1}})", "lights.caps: expected true or false"},
      {R"({"system": {"winver": "3.1"}})",
       "system.winver: expected an integer from 0 to 65535"},
      {R"({"windows": [{}, {}, {"rect": [1, 2, 3]}]})",
       "windows[2].rect: expected 4 integers from -32768 to 32767 "
       "[left, top, right, bottom]"},
      {R"({"windows": [{"rect": [0, 0, 1.5, 2]}]})",
       "windows[0].rect: expected 4 integers from -32768 to 32767 "
       "[left, top, right, bottom]"},
      {R"({"windows": [{"rect": [10, 10, 5, 20]}]})",
       "windows[0].rect: right and bottom are inclusive and may not lie more "
       "than 1 before left and top"},
      {R"({"windows": [{"state": "iconic"}]})",
       "windows[0].state: expected \"normal\", \"minimized\", \"maximized\" "
       "or \"hidden\""},
      {R"({"windows": [{"titel": "x"}]})", "windows[0].titel: unknown key"},
      {R"({"windows": [{"title": "a", "text": "b"}]})",
       "windows[0]: give \"title\" or \"text\", not both"},
      {R"({"windows": [{"title": "A", "owner": "B"}]})",
       "windows[0].owner: no other window has the title \"B\""},
      {R"({"windows": [{"owner": 0}]})",
       "windows[0].owner: a window cannot own itself"},
      {R"({"windows": [{"owner": 1}, {"owner": 0}]})",
       "windows[0].owner: the owners form a circle"},
      {R"({"windows": [{"active": true}, {"active": true}]})",
       "windows[1].active: only one window can be active at the start"},
      {R"({"main_window": {"active": true}, "windows": [{"active": true}]})",
       "windows[0].active: only one window can be active at the start"},
      {R"({"windows": [{"opens_at": 50, "closes_at": 50}]})",
       "windows[0].closes_at: must be later than opens_at"},
      {R"({"windows": [{"children": [{"owner": 0}]}]})",
       "windows[0].children[0].owner: unknown key"},
      {R"({"windows": [{"children": [{"focus": true},
                                      {"focus": true}]}]})",
       "windows[0]: more than one of this window and its children has "
       "\"focus\""},
      {R"({"windows": [{"children": [{"class": "Edit",
                                      "mdi_children": []}]}]})",
       "windows[0].children[0].mdi_children: only a window of class "
       "\"MDICLIENT\" has MDI children"},
      {R"({"windows": [{"children": [{"class": "MDIClient", "mdi_children":
           [{"active": true}, {"active": true}]}]}]})",
       "windows[0].children[0].mdi_children: more than one is \"active\""},
      {R"({"windows": [{"menu": [{"text": "&File",
                                  "items": [{"text": "&Open"}]}]}]})",
       "windows[0].menu[0].items[0].id: missing"},
      {R"({"windows": [{"menu": [{"text": "&File", "id": 3,
                                  "items": []}]}]})",
       "windows[0].menu[0]: a pop-up (with \"items\") takes no \"id\", "
       "\"opens\" or \"closes\""},
      {R"({"windows": [{"menu": [{"separator": true, "id": 3}]}]})",
       "windows[0].menu[0]: a separator takes no other keys"},
      {R"({"windows": [{"menu": [{"id": 1, "opens": {"opens_at": 5}}]}]})",
       "windows[0].menu[0].opens.opens_at: unknown key"},
      {R"({"main_window": {"position": 2}, "windows": [{}]})",
       "main_window.position: expected \"top\", \"bottom\" or an integer "
       "from 0 to 1"},
      {R"({"programs": [{}]})", "programs[0].name: missing"},
      {R"({"programs": [{"name": "x", "window": {"closes_at": 0}}]})",
       "programs[0].window.closes_at: must be at least 1 (milliseconds after "
       "the window opens)"},
  };
  // Fixture and error are new for each case, so a message left by one case cannot satisfy the
  // next. The JSON is printed on failure because the cases have no names.
  for (const BadFixture& c : cases) {
    SimFixture fixture;
    std::string error;
    EXPECT_FALSE(ParseSimFixture(c.json, &fixture, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

// The stray brace stands on the second line of the text. Only the prefix and the line number are
// checked, as the rest of the message is not pinned down here.
TEST(SimFixtureTest, SyntaxErrorsGiveTheirPlace) {
  SimFixture fixture;
  std::string error;
  EXPECT_FALSE(ParseSimFixture("{\n  \"windows\": [}\n", &fixture, &error));
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(error.rfind("invalid JSON: ", 0), 0u) << error;
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// Uses one path three times: with a wrong value, with a good fixture, and after the file is
// deleted. The file name comes before the JSON path, so a message leads first to the file and then
// to the value.
TEST(SimFixtureTest, FileErrorsBeginWithTheFileName) {
  testing::ScratchDirectory scratch;
  std::string path = scratch / "fixture.json";
  {
    // The inner block closes the stream, which flushes the text to disk before the file is loaded.
    std::ofstream out(path);
    out << R"({"screen": [1024, 768], "windows": [{"state": "odd"}]})";
  }
  SimFixture fixture;
  std::string error;
  EXPECT_FALSE(LoadSimFixtureFile(path, &fixture, &error));
  EXPECT_EQ(error, path +
                       ": windows[0].state: expected \"normal\", "
                       "\"minimized\", \"maximized\" or \"hidden\"");
  {
    // Opening the stream again empties the file, so nothing of the wrong fixture remains.
    std::ofstream out(path);
    out << R"({"screen": [1024, 768]})";
  }
  ASSERT_TRUE(LoadSimFixtureFile(path, &fixture, &error)) << error;
  EXPECT_EQ(fixture.screen_width, 1024);
  std::remove(path.c_str());

  // The file is gone now, so this is the case of a file that cannot be opened.
  EXPECT_FALSE(LoadSimFixtureFile(path, &fixture, &error));
  EXPECT_EQ(error.rfind(path + ": cannot be read", 0), 0u) << error;
}

// A file that is no fixture at all must be refused at once, saying which
// limit it broke: /dev/zero is endless, and nesting deeper than the
// readers' recursion would end the program.
TEST(SimFixtureTest, LimitsOfSizeAndNestingAreNamed) {
  SimFixture fixture;
  std::string error;
  // Systems without this device skip the size check but still run the nesting checks.
  if (std::filesystem::exists("/dev/zero")) {
    EXPECT_FALSE(LoadSimFixtureFile("/dev/zero", &fixture, &error));
    EXPECT_EQ(error,
              "/dev/zero: larger than 16 MiB, more than a fixture file may "
              "hold");
  }
  // Builds windows within windows. The outer object and the "windows" array make 2 levels, each
  // step adds an object and an array, and the innermost {} adds 1, so the depth is 2 * levels + 3.
  auto nested = [](int levels) {
    std::string json = R"({"windows": [)";
    for (int i = 0; i < levels; ++i) json += R"({"children": [)";
    json += "{}";
    for (int i = 0; i < levels; ++i) json += "]}";
    return json + "]}";
  };
  // 30 steps give 63 levels, just within the limit of 64; 200000 steps give 400003.
  EXPECT_TRUE(ParseSimFixture(nested(30), &fixture, &error)) << error;
  EXPECT_FALSE(ParseSimFixture(nested(200000), &fixture, &error));
  // The message has no path in front, since the limit applies to the text as a whole and not to
  // one value.
  EXPECT_EQ(error,
            "arrays and objects nested deeper than 64 levels, more than a "
            "fixture may have");
}

}  // namespace
}  // namespace brisquel
