/*
 * Sends key texts and light commands to a simulated keyboard and compares the trace it leaves,
 * then runs the command handlers for their result codes. Expected keystrokes are written as short
 * tokens such as "+Shift", which Expand turns into full trace records with the facts held in Keys.
 * Send strips the matching prefix from the real records, so both sides compare as plain lists of
 * strings in which order counts. The light and handler tests build their own keyboard or host and
 * do not use the tokens.
 */
#include "commands/system/key_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/sim/sim_keyboard.h"
#include "tests/support/sim_test_harness.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::Handle;
using testing::Num;
using testing::Str;
using testing::Word;
using Events = std::vector<std::string>;

// What the US keyboard says about the keys the cases use.
struct KeyFacts {
  uint8_t virtual_key;
  // The scan code alone does not identify a key: both Ctrl keys have 0x1D and differ in
  // `extended`. The right Shift has its own code, 0x2A + 12 = 0x36, and is not extended.
  uint8_t scan;
  bool extended;
  // The name the trace prints, which can differ from the token: "Delete" without the extended flag
  // is traced as "Num Del".
  const char* trace_name;
};

const std::map<std::string, KeyFacts>& Keys() {
  // Built on the first call and never deleted, so no destructor runs for it at exit.
  static const auto* keys = new std::map<std::string, KeyFacts>{
      {"A", {0x41, 0x1E, false, "A"}},
      {"B", {0x42, 0x30, false, "B"}},
      {"C", {0x43, 0x2E, false, "C"}},
      {"X", {0x58, 0x2D, false, "X"}},
      {"ext X", {0x58, 0x2D, true, "X"}},
      {"Shift", {0x10, 0x2A, false, "Shift"}},
      {"Right Shift", {0x10, 0x36, false, "Right Shift"}},
      {"Ctrl", {0x11, 0x1D, false, "Ctrl"}},
      {"Right Ctrl", {0x11, 0x1D, true, "Right Ctrl"}},
      {"Alt", {0x12, 0x38, false, "Alt"}},
      {"Right Alt", {0x12, 0x38, true, "Right Alt"}},
      // Delete shares its scan code with the pad's Del; /E makes it the
      // key of the editing block.
      {"Delete", {0x2E, 0x53, false, "Num Del"}},
      {"ext Delete", {0x2E, 0x53, true, "Delete"}},
      {"End", {0x23, 0x4F, false, "Num 1"}},
      // A pad digit goes out as the key its scan code means.
      {"Pad 7", {0x24, 0x47, false, "Num 7"}},
      {"Enter", {0x0D, 0x1C, false, "Enter"}},
      {"F1", {0x70, 0x3B, false, "F1"}},
      {"F4", {0x73, 0x3E, false, "F4"}},
      {"F10", {0x79, 0x44, false, "F10"}},
      {"Caps Lock", {0x14, 0x3A, false, "Caps Lock"}},
      {"/", {0xBF, 0x35, false, "/"}},
      {"[", {0xDB, 0x1A, false, "["}},
      {"]", {0xDD, 0x1B, false, "]"}},
  };
  return *keys;
}

// "+Shift" / "-Shift" into the trace record of that press or release; other
// tokens stay as they are.
std::string Expand(const std::string& token) {
  if (token.empty() || (token[0] != '+' && token[0] != '-')) return token;
  // at() throws for a name missing from the table, so a mistyped token fails the test instead of
  // matching nothing quietly.
  const KeyFacts& key = Keys().at(token.substr(1));
  char record[96];
  // "+Right Ctrl" becomes: down vk=0x11 scan=0x1D ext "Right Ctrl".
  std::snprintf(record, sizeof record, "%s vk=0x%02X scan=0x%02X%s \"%s\"",
                token[0] == '+' ? "down" : "up", key.virtual_key, key.scan,
                key.extended ? " ext" : "", key.trace_name);
  return record;
}

class SendKeyTextTest : public sim_testing::DesktopHarness {
 protected:
  // The events a key text sends, without the "key 257 " before each.
  Events Send(std::string_view text) {
    // Drops whatever earlier steps recorded, so that the result holds this text's events alone.
    TakeRecords();
    SendKeyText(keyboard, desktop, text);
    Events events;
    for (const std::string& record : TakeRecords()) {
      // The prefix "key 257 " is 8 characters long. Other records, such as a change of the lights,
      // stay whole and keep their place among the keys.
      events.push_back(record.rfind("key 257 ", 0) == 0 ? record.substr(8)
                                                        : record);
    }
    return events;
  }

  SimKeyboard keyboard{trace, desktop};
};

TEST_F(SendKeyTextTest, EachKeyOfTheTextIsPressedInsideItsModifiers) {
  struct Case {
    const char* text;
    Events events;
  };
  // In "/E{DEL}" no modifier takes the /E, so it stays set and marks the key itself as extended;
  // for {SHIFT} it selects scan code 0x36 instead. In "/A/Cx/Sx" each key starts with fresh
  // modifiers, so Alt and Ctrl do not carry over to the second x.
  const Case cases[] = {
      {"abc", {"+A", "-A", "+B", "-B", "+C", "-C"}},
      {"A", {"+Shift", "+A", "-A", "-Shift"}},
      {"/A{F4}", {"+Alt", "+F4", "-F4", "-Alt"}},
      // Modifiers go up in the order they went down.
      {"/C/Sx", {"+Ctrl", "+Shift", "+X", "-X", "-Ctrl", "-Shift"}},
      {"/c/sx", {"+Ctrl", "+Shift", "+X", "-X", "-Ctrl", "-Shift"}},
      {"/E/Ax", {"+Right Alt", "+X", "-X", "-Right Alt"}},
      {"/E/Cx", {"+Right Ctrl", "+X", "-X", "-Right Ctrl"}},
      {"/E/Sx", {"+Right Shift", "+X", "-X", "-Right Shift"}},
      {"/E{SHIFT}", {"+Right Shift", "-Right Shift"}},
      {"/E{DEL}", {"+ext Delete", "-ext Delete"}},
      {"/Ex", {"+ext X", "-ext X"}},
      // A capital adds the left Shift beside an asked-for right one.
      {"/E/SA",
       {"+Shift", "+Right Shift", "+A", "-A", "-Shift", "-Right Shift"}},
      {"/A/Cx/Sx",
       {"+Alt", "+Ctrl", "+X", "-X", "-Alt", "-Ctrl", "+Shift", "+X", "-X",
        "-Shift"}},
  };
  for (const Case& c : cases) {
    Events expected;
    for (const std::string& token : c.events) expected.push_back(Expand(token));
    EXPECT_EQ(Send(c.text), expected) << c.text;
  }
}

TEST_F(SendKeyTextTest, KeyNamesAndEscapesFollowTheirRules) {
  struct Case {
    const char* text;
    Events events;
  };
  // Names match as prefixes, so "DELETE" and "DEL }" both find DEL. With no closing brace the
  // position moves to the end of the text, and the " abc" after {DEL is never typed. In "a/A" the
  // Alt prefix meets the end of the text, so not even Alt is pressed.
  const Case cases[] = {
      {"{DEL}", {"+Delete", "-Delete"}},
      {"{del}", {"+Delete", "-Delete"}},
      {"{ DEL }", {"+Delete", "-Delete"}},
      {"{DELETE}", {"+Delete", "-Delete"}},
      {"{F1}", {"+F1", "-F1"}},
      {"{F10}", {"+F10", "-F10"}},
      {"{ENTER}", {"+Enter", "-Enter"}},
      {"{END}", {"+End", "-End"}},
      {"{KP7}", {"+Pad 7", "-Pad 7"}},
      {"{CAP}",
       {"+Caps Lock", "keyboard lights caps=on num=off scroll=off",
        "-Caps Lock"}},
      // No name matches: Shift alone, which types nothing.
      {"{XYZ}", {"+Shift", "-Shift"}},
      // A missing brace ends the text.
      {"{DEL", {"+Delete", "-Delete"}},
      {"{DEL abc", {"+Delete", "-Delete"}},
      {"//", {"+/", "-/"}},
      {"/{", {"+Shift", "+[", "-[", "-Shift"}},
      {"}", {"+Shift", "+]", "-]", "-Shift"}},
      {"/x", {"+X", "-X"}},
      // Keys without a scan code are skipped.
      {"{HELP}a", {"+A", "-A"}},
      // A final prefix is followed by the end, which types nothing.
      {"a/A", {"+A", "-A"}},
      {"a/", {"+A", "-A"}},
  };
  for (const Case& c : cases) {
    Events expected;
    for (const std::string& token : c.events) expected.push_back(Expand(token));
    EXPECT_EQ(Send(c.text), expected) << c.text;
  }
}

TEST_F(SendKeyTextTest, CharactersNoKeyTypesAreEnteredAsThemselves) {
  // Such a character leaves a single record, with no press and release pair.
  EXPECT_EQ(Send("é"), (Events{"unicode U+00E9 \"é\""}));
  EXPECT_EQ(Send("/Aж"),
            (Events{Expand("+Alt"), "unicode U+0436 \"ж\"", Expand("-Alt")}));
  // The é takes two bytes in UTF-8; the position must advance by both for b to be the next key.
  EXPECT_EQ(Send("aéb"),
            (Events{Expand("+A"), Expand("-A"), "unicode U+00E9 \"é\"",
                    Expand("+B"), Expand("-B")}));
}

TEST_F(SendKeyTextTest, EveryEventIsFollowedByOnePollAndModifiersEndUp) {
  uint64_t before = clock.Elapsed();
  Send("/C/Sx");
  // Ctrl, Shift and X each go down and up, which makes six events and six polls.
  EXPECT_EQ(clock.Elapsed() - before, 6 * SimDesktop::kPollMilliseconds);
  // The marks that a skipped key leaves are cleared at the end.
  Send("/A/C/S{HELP}");
  KeyStateArray state = keyboard.GetKeyboardState();
  // The combined value is 0 only if all three bytes are 0.
  EXPECT_EQ(state[vk::kMenu] | state[vk::kControl] | state[vk::kShift], 0);
}

TEST(LightStateTest, LightCommandsWriteTheWholeByteWithInputHeldBack) {
  using enum LightVariant;
  SimClock clock;
  Trace trace;
  SimDesktop desktop(clock, trace);
  SimKeyboard keyboard(trace, desktop);
  // The first of the three flags is Caps Lock, so Caps starts on and Num Lock off.
  keyboard.SetInitialLights({true, false, false});

  SetLightState(keyboard, kKeyOn, vk::kNumLock);
  EXPECT_TRUE(keyboard.Lights().num);
  SetLightState(keyboard, kToggle, vk::kCapital);
  SetLightState(keyboard, kToggle, vk::kCapital);
  EXPECT_TRUE(keyboard.Lights().caps) << "two toggles leave it as it was";
  SetLightState(keyboard, kKeyOff, vk::kCapital);
  EXPECT_FALSE(keyboard.Lights().caps);

  // A held key reads as up afterwards; toggling looks at bit 0 only.
  KeyStateArray state = keyboard.GetKeyboardState();
  // The down mark leaves bit 0 clear, so the toggle sees the light as off and writes 1. Comparing
  // the whole byte with 1 also proves that the down mark is gone.
  state[vk::kScroll] = kKeyDown;
  keyboard.SetKeyboardState(state);
  SetLightState(keyboard, kToggle, vk::kScroll);
  EXPECT_EQ(keyboard.GetKeyboardState()[vk::kScroll], 1);

  // The first three records belong to the first SetLightState call: input held back, the state
  // written, input restored.
  std::vector<std::string> records(trace.records().begin(),
                                   trace.records().begin() + 3);
  EXPECT_EQ(records, (std::vector<std::string>{
                         "0: keyboard input off",
                         "0: keyboard lights caps=on num=on scroll=off",
                         "0: keyboard input on"}));
}

class KeyHandlersTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    return host_.RunCommand(command, args);
  }
  testing::TestMachine host_;
};

TEST_F(KeyHandlersTest, ArgumentsAreCheckedBeforeAnyKeyIsSent) {
  struct Case {
    std::string_view command;
    std::vector<Arg> args;
    ResultCode result;
  };
  // SENDKEYS and SEND take a String only, while the light commands also take a bare word. An empty
  // string gives each group a different result. Extra arguments are ignored, and "Scrollers" works
  // because only its first letter is looked at.
  const Case cases[] = {
      {"SENDKEYS", {}, kMissingParameter},
      {"SENDKEYS", {Num(5)}, kInvalidParameter},
      {"SEND", {Handle(2)}, kInvalidParameter},
      {"SEND", {Word("abc")}, kInvalidParameter},
      {"SENDKEYS", {Str("")}, kEmptyString},
      {"SEND", {Str("abc"), Num(1)}, kSuccess},
      {"KEYON", {}, kMissingParameter},
      {"KEYON", {Num(5)}, kInvalidParameter},
      {"KEYOFF", {Handle(2)}, kInvalidParameter},
      {"TOGGLE", {Str("")}, kInternalFailure},
      {"KEYOFF", {Word("X")}, kInvalidKeyOption},
      {"KEYON", {Word("NUM")}, kSuccess},
      {"KEYON", {Str("caps")}, kSuccess},
      {"TOGGLE", {Word("Scrollers")}, kSuccess},
  };
  for (const Case& c : cases) {
    // Only the result code is compared; the label gives the command and its argument count, since
    // the loop shares one check.
    EXPECT_EQ(Run(c.command, c.args), c.result)
        << "command " << c.command << " with " << c.args.size() << " args";
  }
}

}  // namespace
}  // namespace brisquel
