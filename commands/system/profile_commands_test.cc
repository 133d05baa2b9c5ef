/*
 * Drives GETENTRY and SETENTRY through a test host whose profile service keeps its entries in a
 * map. The tests look at that map to see what was written, or fill it directly to control what is
 * read. Values read are checked through the host's string variables and array elements.
 */
#include "commands/system/profile_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Num;
using testing::Str;
using testing::Var;
using testing::Word;

constexpr std::string_view kGetEntry = "GETENTRY";
constexpr std::string_view kSetEntry = "SETENTRY";

class ProfileCommandsTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return t_.RunCommand(command, args);
  }
  Machine& machine() { return t_.machine; }

  testing::TestMachine t_;
};

TEST_F(ProfileCommandsTest, RejectsBadArguments) {
  struct Case {
    const char* name;
    std::string_view command;
    std::vector<Arg> args;
    ResultCode expected;
  };
  // Only rows that expect an error use this variable, so sharing it between them is harmless.
  const Arg var = t_.StringVar(0);
  // The rows with a variable as third argument get past the type check, so their kEmptyString
  // comes from the entry or the file name.
  const std::vector<Case> cases = {
      {"get with two", kGetEntry, {Str("s"), Str("e")}, kMissingParameter},
      {"set with two", kSetEntry, {Str("s"), Str("e")}, kMissingParameter},
      {"number section",
       kSetEntry,
       {Num(1), Str("e"), Str("v")},
       kInvalidParameter},
      {"bare word entry",
       kSetEntry,
       {Str("s"), Word("e"), Str("v")},
       kInvalidParameter},
      {"number fifth",
       kSetEntry,
       {Str("s"), Str("e"), Str("v"), Str("f.ini"), Num(5)},
       kInvalidParameter},
      {"empty section", kSetEntry, {Str(""), Str("e"), Str("v")}, kEmptyString},
      {"empty entry", kGetEntry, {Str("s"), Str(""), var}, kEmptyString},
      {"empty value", kSetEntry, {Str("s"), Str("e"), Str("")}, kEmptyString},
      {"empty file",
       kSetEntry,
       {Str("s"), Str("e"), Str("v"), Str("")},
       kEmptyString},
      {"get into a literal",
       kGetEntry,
       {Str("s"), Str("e"), Str("x")},
       kInvalidParameter},
      {"get into a number",
       kGetEntry,
       {Str("s"), Str("e"), Var(machine(), var_type::kInteger, 0)},
       kInvalidParameter},
      {"get with empty file",
       kGetEntry,
       {Str("s"), Str("e"), var, Str("")},
       kEmptyString},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.command, c.args), c.expected) << c.name;
  }
  // The map started empty, so one look after the loop shows that no refused SETENTRY wrote
  // anything.
  EXPECT_TRUE(t_.profiles.entries.empty());
}

TEST_F(ProfileCommandsTest, WinIniUnlessAFileIsNamed) {
  // The same section and entry go to both files with different values, so a mix-up of the two
  // would show in the map.
  ASSERT_EQ(Run(kSetEntry, {Str("Desktop"), Str("Wall"), Str("tiles")}),
            kSuccess);
  ASSERT_EQ(Run(kSetEntry,
                {Str("Desktop"), Str("Wall"), Str("stars"), Str("APP.INI")}),
            kSuccess);
  // Keys are file, section and entry in lower case, joined by bars; WIN.INI has an empty file
  // part.
  EXPECT_EQ(t_.profiles.entries["|desktop|wall"], "tiles");
  EXPECT_EQ(t_.profiles.entries["app.ini|desktop|wall"], "stars");

  // Other letter case than in the write, to show that the lookup ignores it.
  ASSERT_EQ(Run(kGetEntry, {Str("desktop"), Str("wall"), t_.StringVar(0)}),
            kSuccess);
  EXPECT_EQ(t_.String(0), "tiles");
  // A string array element is accepted as the target, as well as a plain variable.
  ASSERT_EQ(Run(kGetEntry,
                {Str("desktop"), Str("wall"),
                 Var(machine(), var_type::kStringElement, 40), Str("app.ini")}),
            kSuccess);
  EXPECT_EQ(t_.Element(40), "stars");
}

TEST_F(ProfileCommandsTest, GetEntryOfAMissingEntryStoresTheEmptyText) {
  // Without an old text, a command that stored nothing would pass as well.
  machine().vars.StoreStringResult(var_type::kString, 1, "old");
  ASSERT_EQ(Run(kGetEntry, {Str("none"), Str("none"), t_.StringVar(1)}),
            kSuccess);
  EXPECT_EQ(t_.String(1), "");
}

TEST_F(ProfileCommandsTest, ValuesReadAreCutTo254BytesOnACharacter) {
  t_.profiles.entries["|s|ascii"] = std::string(300, 'a');
  // 253 bytes and a two-byte character make 255. A cut at 254 would split that character, so it
  // goes as a whole and 253 bytes remain.
  t_.profiles.entries["|s|utf8"] = std::string(253, 'b') + "\xC3\xA9";
  ASSERT_EQ(Run(kGetEntry, {Str("s"), Str("ascii"), t_.StringVar(0)}),
            kSuccess);
  EXPECT_EQ(t_.String(0), std::string(254, 'a'));
  ASSERT_EQ(Run(kGetEntry, {Str("s"), Str("utf8"), t_.StringVar(0)}), kSuccess);
  EXPECT_EQ(t_.String(0), std::string(253, 'b'));
}

}  // namespace
}  // namespace brisquel
