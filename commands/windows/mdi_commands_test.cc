#include "commands/windows/mdi_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Num;

class MdiCommandsTest : public ::testing::Test {
 protected:
  MdiCommandsTest() {
    frame_ = desktop().AddWindow("Program Manager", "Progman");
    desktop().AddChild(frame_, "", "ToolbarWindow");
    client_ = desktop().AddChild(frame_, "", "MdiClient");
    document_ = desktop().AddChild(client_, "Main", "PMGroup");
    desktop().Find(client_)->mdi_active = document_;
    desktop().active = frame_;
    desktop().on_poll = [this] { desktop().events.push_back("poll"); };
  }

  ResultCode Run(std::string_view command) {
    return host_.RunCommand(command, {Num(7)});
  }
  testing::FakeDesktop& desktop() { return host_.desktop; }

  testing::TestMachine host_;
  WindowHandle frame_ = 0, client_ = 0, document_ = 0;
};

TEST_F(MdiCommandsTest, PostsToTheClientAndLetsItRunOnce) {
  const std::string client = std::to_string(client_);
  const std::string child = std::to_string(document_);
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"MDIMAXIMIZE", "mdi " + client + " 549 " + child},
      {"MDIRESTORE", "mdi " + client + " 547 " + child},
      {"MDITILE", "mdi " + client + " 550 0"},
      {"MDICASCADE", "mdi " + client + " 551 0"},
      {"MDIALIGN", "mdi " + client + " 552 0"},
  };
  for (const auto& [command, posted] : cases) {
    desktop().events.clear();
    EXPECT_EQ(Run(command), kSuccess) << command;
    EXPECT_EQ(desktop().events, (std::vector<std::string>{posted, "poll"}));
  }
}

TEST_F(MdiCommandsTest, AWindowWithoutADirectMdiClientGives532) {
  WindowHandle plain = desktop().AddWindow("Notepad");
  // An MDI client further down the tree does not count.
  WindowHandle panel = desktop().AddChild(plain, "", "Panel");
  desktop().AddChild(panel, "", "MDICLIENT");
  for (WindowHandle active : {plain, WindowHandle{0}}) {
    desktop().active = active;
    for (std::string_view command :
         {"MDIMAXIMIZE", "MDIRESTORE", "MDITILE", "MDICASCADE", "MDIALIGN"}) {
      EXPECT_EQ(Run(command), kNotMdi) << command;
    }
  }
  EXPECT_TRUE(desktop().events.empty());
}

}  // namespace
}  // namespace brisquel
