// The command table's numbering, which scripts and the language fix.
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "interp/inline_commands.h"

namespace brisquel {
namespace {

TEST(CommandTableTest, NumbersKeywordsAndRefusedCommands) {
  std::span<const CommandEntry> table = CommandTable();
  // Stops the test when the size is wrong, because number 121 below reads table[120] and would run
  // past the end of a shorter table.
  ASSERT_EQ(table.size(), 121u);
  // Samples spread over the whole table: a row inserted or removed shifts all later numbers, so
  // the next sample after it no longer matches.
  const std::vector<std::pair<int, std::string_view>> numbers = {
      {1, "EXECUTE"},  {9, "IF"},       {19, "STOP"},     {21, "END"},
      {23, "DEL"},     {31, "SEND"},    {57, "SHUTDOWN"}, {60, "NEXT"},
      {76, "ONERR"},   {80, "ERROFF"},  {102, "READ"},    {116, "MD"},
      {119, "DELETE"}, {121, "FOCUSON"}};
  for (const auto& [number, keyword] : numbers) {
    EXPECT_EQ(table[number - 1].keyword, keyword) << number;
  }

  std::set<std::string_view> keywords;
  std::set<std::string_view> refused;
  for (const CommandEntry& entry : table) {
    // insert gives false for a keyword already in the set, so a repeated row fails here under its
    // own name.
    EXPECT_TRUE(keywords.insert(entry.keyword).second) << entry.keyword;
    if (entry.handler == Refused) refused.insert(entry.keyword);
  }
  const std::set<std::string_view> expected_refused = {
      "FORMAT",         "SETEXEC",        "GETEXEC",      "TYPE",
      "REBOOT",         "ENCRYPT",        "DECRYPT",      "COMPRESS",
      "EXPAND",         "COMBINE",        "PARSE",        "ALLOW",
      "DISALLOW",       "MOVECURSOR",     "SENDCOMMAND",  "DIALOGBOX",
      "GETCURSORIMAGE", "SETCURSORIMAGE", "GETCURSORPOS", "READ",
      "WRITE",          "MDIACTIVATE",    "MDIMINIMIZE",  "HOOKBREAK"};
  // Comparing whole sets catches both a refused keyword that gained a handler and another keyword
  // that became refused.
  EXPECT_EQ(refused, expected_refused);
}

}  // namespace
}  // namespace brisquel
