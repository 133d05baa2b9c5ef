/*
 * Checks the in-memory clipboard's statuses, its trace records and the fixture key that seeds it.
 */
#include "host/sim/sim_clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/sim_fixture.h"

namespace brisquel {
namespace {

TEST(SimClipboardTest, HoldsTextUntilReplacedAndTracesEachSet) {
  Trace trace;
  SimClipboard clipboard(trace);
  std::string text = "unchanged";
  // No text is a status of its own, and the caller's string keeps its old value.
  EXPECT_EQ(clipboard.GetText(&text), ClipboardStatus::kNoText);
  EXPECT_EQ(text, "unchanged");

  EXPECT_EQ(clipboard.SetText("a\r\n\"b\""), ClipboardStatus::kDone);
  EXPECT_EQ(clipboard.GetText(&text), ClipboardStatus::kDone);
  EXPECT_EQ(text, "a\r\n\"b\"");
  EXPECT_EQ(trace.records(),
            std::vector<std::string>{"0: clipboard set \"a\\r\\n\\\"b\\\"\""});

  clipboard.SetBusy(true);
  // A refused set must leave the earlier text and the trace as they were, which the reads after
  // the busy spell confirm.
  EXPECT_EQ(clipboard.SetText("lost"), ClipboardStatus::kBusy);
  EXPECT_EQ(clipboard.GetText(&text), ClipboardStatus::kBusy);
  clipboard.SetBusy(false);
  EXPECT_EQ(clipboard.GetText(&text), ClipboardStatus::kDone);
  EXPECT_EQ(text, "a\r\n\"b\"");
  EXPECT_EQ(trace.records().size(), 1u);
}

TEST(SimClipboardTest, TextEndsAtItsFirstNul) {
  Trace trace;
  SimClipboard clipboard(trace);
  // The explicit length 5 keeps the NUL and what follows it; find then gives 2, so GetText returns
  // the first two characters.
  clipboard.SetInitialText(std::string("ab\0cd", 5));
  std::string text;
  ASSERT_EQ(clipboard.GetText(&text), ClipboardStatus::kDone);
  EXPECT_EQ(text, "ab");
}

TEST(SimClipboardTest, FixtureMaySeedTheClipboard) {
  SimFixture fixture;
  std::string error;
  ASSERT_TRUE(ParseSimFixture("{}", &fixture, &error)) << error;
  EXPECT_FALSE(fixture.clipboard);
  // The JSON escapes in the raw string become a real CR and LF when parsed.
  ASSERT_TRUE(
      ParseSimFixture(R"({"clipboard": "one\r\ntwo"})", &fixture, &error))
      << error;
  EXPECT_EQ(fixture.clipboard, "one\r\ntwo");
  EXPECT_FALSE(ParseSimFixture(R"({"clipboard": ["x"]})", &fixture, &error));
  EXPECT_EQ(error, "clipboard: expected a text");
}

}  // namespace
}  // namespace brisquel
