#include "commands/windows/mdi_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/statement_builder.h"
#include "tests/test_host.h"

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

  ResultCode Run(uint16_t command) {
    return host_.RunCommand(MdiHandler, {Num(7)}, command);
  }
  testing::FakeDesktop& desktop() { return host_.desktop; }

  testing::TestMachine host_;
  WindowHandle frame_ = 0, client_ = 0, document_ = 0;
};

TEST_F(MdiCommandsTest, PostsToTheClientAndLetsItRunOnce) {
  const std::string client = std::to_string(client_);
  const std::string child = std::to_string(document_);
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {110, "mdi " + client + " 549 " + child},  // MDIMAXIMIZE
      {112, "mdi " + client + " 547 " + child},  // MDIRESTORE
      {113, "mdi " + client + " 550 0"},         // MDITILE
      {114, "mdi " + client + " 551 0"},         // MDICASCADE
      {115, "mdi " + client + " 552 0"},         // MDIALIGN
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
    for (uint16_t command : {110, 112, 113, 114, 115}) {
      EXPECT_EQ(Run(command), kNotMdi) << command;
    }
  }
  EXPECT_TRUE(desktop().events.empty());
}

}  // namespace
}  // namespace brisquel
