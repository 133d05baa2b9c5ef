/*
 * Runs the five MDI commands on test machines built from JSON desktops and compares the window
 * records they leave behind. One test has a client with an active child and checks the record and
 * the elapsed time for each command. The other uses desktops where no client can be found and
 * expects kNotMdi with no record. Records are taken once before the commands run, so that those
 * left by building the desktop do not count.
 */
#include "commands/windows/mdi_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Num;

// A program manager whose MDI client (behind a toolbar) holds one group.
constexpr std::string_view kDesktop = R"({"windows": [
  {"title": "Program Manager", "class": "Progman", "active": true,
   "children": [{"class": "ToolbarWindow"},
                {"class": "MDICLIENT",
                 "mdi_children": [{"title": "Main", "active": true}]}]}
]})";

class MdiCommandsTest : public ::testing::Test {
 protected:
  MdiCommandsTest() { host_.TakeRecords(); }

  // The 7 is an argument that none of the commands needs; passing it shows that arguments are
  // ignored.
  ResultCode Run(std::string_view command) {
    return host_.RunCommand(command, {Num(7)});
  }

  testing::TestMachine host_{kDesktop};
  // Handles in fixture order: the frame, its toolbar, the client, the group.
  const WindowHandle frame_ = host_.Window(0);
  // Handles are taken to rise by one in fixture order: with the frame at n, the toolbar is n + 1,
  // the client n + 2 and the group n + 3.
  const WindowHandle client_ = frame_ + 2;
  const WindowHandle document_ = frame_ + 3;
};

TEST_F(MdiCommandsTest, PostsToTheClientAndLetsItRunOnce) {
  const std::string client = std::to_string(client_);
  const std::string child = std::to_string(document_);
  // The client reads what was posted at the one poll that follows.
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"MDIMAXIMIZE", "window mdi " + client + " maximize " + child},
      {"MDIRESTORE", "window mdi " + client + " restore " + child},
      {"MDITILE", "window mdi " + client + " tile"},
      {"MDICASCADE", "window mdi " + client + " cascade"},
      {"MDIALIGN", "window mdi " + client + " arrange"},
  };
  for (const auto& [command, posted] : cases) {
    const uint64_t before = host_.clock.Elapsed();
    EXPECT_EQ(Run(command), kSuccess) << command;
    EXPECT_EQ(host_.TakeRecords("window"), (std::vector<std::string>{posted}))
        << command;
    // The clock moving by one poll's length shows that the handler polled exactly once.
    EXPECT_EQ(host_.clock.Elapsed() - before, SimDesktop::kPollMilliseconds)
        << command;
  }
}

TEST(MdiCommandsWithoutAClientTest, Give532AndPostNothing) {
  const std::vector<std::string_view> fixtures = {
      // An MDI client further down the tree does not count.
      R"({"windows": [{"title": "Notepad", "active": true, "children": [
           {"class": "Panel", "children": [{"class": "MDICLIENT"}]}]}]})",
      // No window is active.
      R"({"main_window": {"state": "hidden"}, "windows": [
           {"title": "Program Manager", "state": "hidden",
            "children": [{"class": "MDICLIENT"}]}]})",
  };
  for (std::string_view fixture : fixtures) {
    testing::TestMachine host(fixture);
    host.TakeRecords();
    for (std::string_view command :
         {"MDIMAXIMIZE", "MDIRESTORE", "MDITILE", "MDICASCADE", "MDIALIGN"}) {
      EXPECT_EQ(host.RunCommand(command, {Num(7)}), kNotMdi) << command;
      // The refused command returned before its own poll; running the desktop here would bring out
      // a message posted by mistake.
      host.desktop.Poll();
    }
    EXPECT_EQ(host.TakeRecords("window"), std::vector<std::string>{})
        << fixture;
  }
}

}  // namespace
}  // namespace brisquel
