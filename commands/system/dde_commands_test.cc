/*
 * Runs the three DDE commands against a fake channel that records each transaction in `sent` and
 * answers with the `opened` and `data` a test sets. The argument texts are checked in that record,
 * and the fake's data in the variable or element that DDEPEEK fills. Record and settings last
 * through a test, so one comparison of `sent` covers all the runs before it.
 */
#include "commands/system/dde_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::FakeAppChannel;
using testing::Handle;
using testing::Num;
using testing::Str;
using testing::Var;
using testing::Word;
using Sent = std::vector<FakeAppChannel::Sent>;

class DdeCommandsTest : public ::testing::Test {
 protected:
  // Names the element as a variable, which is what a DDEPEEK target has to be; passing its text
  // would be refused.
  Arg StringElement(uint16_t index) {
    return Var(host_.machine, var_type::kStringElement, index);
  }
  Arg IntegerVar(uint16_t index) {
    return Var(host_.machine, var_type::kInteger, index);
  }
  testing::TestMachine host_;
  // Refers to a member of host_, so it must stay declared after it: members are initialised in the
  // order of their declaration.
  FakeAppChannel& channel_ = host_.channel;
};

// Every argument check comes before the channel is touched, in the order
// count, kind, empty text.
TEST_F(DdeCommandsTest, ArgumentErrorsComeBeforeAnyTransaction) {
  // Valid texts, so that a row fails only for the faults written out in it.
  const Arg s = Str("svc"), t = Str("/topic"), x = Str("item");
  const struct {
    std::string_view command;
    std::vector<Arg> args;
    ResultCode code;
  } cases[] = {
      {"DDEEXEC", {s, t}, kMissingParameter},
      {"DDEPEEK", {s, t, x}, kMissingParameter},
      {"DDEPOKE", {s, t, x}, kMissingParameter},
      {"DDEEXEC", {}, kMissingParameter},
      // A count error wins over a kind error.
      {"DDEPOKE", {Num(1), t}, kMissingParameter},
      {"DDEEXEC", {Num(1), t, x}, kInvalidParameter},
      {"DDEEXEC", {s, Word("topic"), x}, kInvalidParameter},
      {"DDEEXEC", {s, t, Handle(300)}, kInvalidParameter},
      {"DDEPOKE", {s, t, x, Num(5)}, kInvalidParameter},
      // The target must be a string variable or element, not a text.
      {"DDEPEEK", {s, t, x, Str("$A")}, kInvalidParameter},
      {"DDEPEEK", {s, t, x, IntegerVar(0)}, kInvalidParameter},
      // A kind error wins over an empty text.
      {"DDEPEEK", {Str(""), t, x, Str("")}, kInvalidParameter},
      {"DDEEXEC", {Str(""), t, x}, kEmptyString},
      {"DDEEXEC", {s, Str(""), x}, kEmptyString},
      {"DDEEXEC", {s, t, Str("")}, kEmptyString},
      {"DDEPEEK", {s, t, Str(""), host_.StringVar(0)}, kEmptyString},
      {"DDEPOKE", {s, Str(""), x, Str("data")}, kEmptyString},
  };
  // The rows have no names, so a failure reports the row's index, counted from 0.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(host_.RunCommand(cases[i].command, cases[i].args), cases[i].code)
        << "case " << i;
  }
  // The record grows with each transaction, so a single check after the loop shows that none of
  // the rows reached the channel.
  EXPECT_EQ(channel_.sent, Sent{});
}

TEST_F(DdeCommandsTest, EachCommandSendsItsTextsAndIgnoresFurtherArguments) {
  // The fourth argument is a number, a kind DDEPOKE would refuse there; DDEEXEC needs three
  // arguments and never looks at it.
  EXPECT_EQ(host_.RunCommand("DDEEXEC",
                             {Str("svc"), Str("/a"), Str("Open 'x'"), Num(7)}),
            kSuccess);
  // Empty data is sent, not refused.
  EXPECT_EQ(host_.RunCommand("DDEPOKE",
                             {Str("svc"), Str("/a"), Str("Title"), Str("")}),
            kSuccess);
  EXPECT_EQ(host_.RunCommand("DDEPOKE", {Str("svc"), Str("/a"), Str("Title"),
                                         Str("new"), Word("extra")}),
            kSuccess);
  // An entry holds the kind of transaction, service, topic, command or item, and data. DDEEXEC has
  // no data, so its last field is empty.
  EXPECT_EQ(channel_.sent, (Sent{{"exec", "svc", "/a", "Open 'x'", ""},
                                 {"poke", "svc", "/a", "Title", ""},
                                 {"poke", "svc", "/a", "Title", "new"}}));
}

TEST_F(DdeCommandsTest, WithoutAServerEachCommandIs530) {
  channel_.opened = false;
  // Data is offered although nothing was opened, so a DDEPEEK that looked at the data alone would
  // overwrite the target and fail below.
  channel_.data = "never read";
  host_.machine.vars.StoreStringResult(var_type::kString, 0, "before");
  EXPECT_EQ(host_.RunCommand("DDEEXEC", {Str("s"), Str("/"), Str("x")}),
            kDdeFailure);
  EXPECT_EQ(
      host_.RunCommand("DDEPOKE", {Str("s"), Str("/"), Str("x"), Str("")}),
      kDdeFailure);
  EXPECT_EQ(host_.RunCommand(
                "DDEPEEK", {Str("s"), Str("/"), Str("x"), host_.StringVar(0)}),
            kDdeFailure);
  // The target keeps its value when no conversation was opened.
  EXPECT_EQ(host_.String(0), "before");
  // The fake records attempts that open nothing too. Three entries show that each command got past
  // its argument checks and took its 530 from the channel.
  EXPECT_EQ(channel_.sent.size(), 3u);
}

TEST_F(DdeCommandsTest, PeekStoresWhatCameIntoTheVariableTheTargetNames) {
  // "é" takes two bytes in UTF-8 and would end at byte 256, so the cut falls before it and 254
  // bytes remain.
  const std::string long_text = std::string(254, 'a') + "é" + "tail";
  // `stored` is what the target must hold afterwards. The text with a NUL is built with its
  // length, 5, because a plain literal would end at the NUL and test nothing.
  const struct {
    std::optional<std::string> data;
    std::string stored;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      // No data from a server that answered: the empty text.
      {std::nullopt, ""},
      {"", ""},
      // Cut at 255 bytes, never inside a character.
      {long_text, std::string(254, 'a')},
      {std::string(300, 'b'), std::string(255, 'b')},
      // A receive buffer ends at a NUL.
      {std::string("ab\0cd", 5), "ab"},
  };
  for (const auto& c : cases) {
    channel_.data = c.data;
    // Both targets start with a text of their own, so that an expected empty result proves a store
    // and not an untouched variable.
    host_.machine.vars.StoreStringResult(var_type::kString, 0, "old");
    host_.SetElement(7, "old");
    EXPECT_EQ(host_.RunCommand("DDEPEEK", {Str("svc"), Str("/a"), Str("Title"),
                                           host_.StringVar(0)}),
              kSuccess);
    EXPECT_EQ(host_.String(0), c.stored);
    // The same request again with an element as target, the other variable type that DDEPEEK
    // accepts.
    EXPECT_EQ(host_.RunCommand("DDEPEEK", {Str("svc"), Str("/a"), Str("Title"),
                                           StringElement(7)}),
              kSuccess);
    EXPECT_EQ(host_.Element(7), c.stored);
  }
}

}  // namespace
}  // namespace brisquel
