/*
 * Drives the two capture hooks by direct calls, then inside whole waits, and last GETKEY and
 * GETCHAR through the command table. In the waits a simulated keyboard draws its keys from a queue
 * of named answers and prints its warnings to a string stream. The test fills the queue before it
 * calls WaitForKey, then compares the key obtained, the answers left over and the key records that
 * got past the hook. The handler tests use a separate host whose keyboard makes no capture, so
 * they cover the argument checks and that one failure.
 */
#include "commands/system/key_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/sim/sim_keyboard.h"
#include "tests/support/sim_test_harness.h"
#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::MakeStatement;
using testing::Num;
using testing::Str;
using testing::Var;

// Press and Release build the key information for the same scan code; the last two flags are what
// set a release apart from a press.
uint32_t Press(uint8_t scan) {
  return key_info::Make(scan, false, false, false);
}
uint32_t Release(uint8_t scan) {
  return key_info::Make(scan, false, true, true);
}

class KeyCaptureTest : public sim_testing::DesktopHarness {
 protected:
  // The keyboard is given the addresses of the queue and the stream, so Answer assigns into the
  // same queue object instead of supplying a new one.
  KeyCaptureTest() { keyboard.SetKeySource({&answers, nullptr, &err}); }

  void Answer(std::vector<std::string> lines) {
    answers = AnswerQueue(std::move(lines));
  }
  // The records of keys that reached the focus window.
  std::vector<std::string> KeyRecords() {
    std::vector<std::string> keys;
    for (const std::string& record : TakeRecords()) {
      // The space in the prefix matters: "keyboard lights" records also begin with "key" but are
      // not keystrokes.
      if (record.rfind("key ", 0) == 0) keys.push_back(record);
    }
    return keys;
  }

  SimKeyboard keyboard{trace, desktop};
  AnswerQueue answers;
  std::ostringstream err;
};

TEST_F(KeyCaptureTest, CharacterHookPassesLockAndShiftKeysAndWaitsForAChar) {
  struct Case {
    const char* what;
    uint8_t virtual_key;
    uint32_t key_info;
    bool shift_down;
    bool discarded;
    const char* text;  // null: the wait goes on
  };
  // Letters take their code plus 0x20 without Shift: 'A' is 0x41 and gives 0x61, "a". The code
  // after Z follows the same sum, 0x5B to 0x7B, which is "{".
  const Case cases[] = {
      {"Alt press", vk::kMenu, Press(0x38), false, true, nullptr},
      {"Alt release", vk::kMenu, Release(0x38), false, true, nullptr},
      {"Shift press", vk::kShift, Press(0x2A), false, false, nullptr},
      {"Ctrl release", vk::kControl, Release(0x1D), false, false, nullptr},
      {"Caps Lock", vk::kCapital, Press(0x3A), false, false, nullptr},
      {"Num Lock", vk::kNumLock, Press(0x45), false, false, nullptr},
      {"a letter's release", 'A', Release(0x1E), false, true, nullptr},
      {"a letter", 'A', Press(0x1E), false, true, "a"},
      {"a letter with Shift", 'A', Press(0x1E), true, true, "A"},
      {"the code after Z", 0x5B, Press(0x00), false, true, "{"},
      {"F1", 0x70, Press(0x3B), false, true, nullptr},
      {"Up", 0x26, Press(0x48), false, true, nullptr},
      {"a digit", '5', Press(0x06), false, true, "5"},
      {"a digit with Shift", '5', Press(0x06), true, true, "%"},
      {"Enter", 0x0D, Press(0x1C), false, true, "\r"},
  };
  for (const Case& c : cases) {
    // Starting from zeros keeps the Shift of one case from leaking into the next.
    KeyStateArray state{};
    if (c.shift_down) state[vk::kShift] = kKeyDown;
    keyboard.SetKeyboardState(state);
    // Each case needs its own hook, because nothing sets arrived() back to false.
    CharacterHook hook(keyboard);
    EXPECT_EQ(hook.OnKeyEvent(c.virtual_key, c.key_info), c.discarded)
        << c.what;
    EXPECT_EQ(hook.arrived(), c.text != nullptr) << c.what;
    if (c.text) {
      EXPECT_EQ(hook.text(), c.text) << c.what;
    }
  }
}

TEST_F(KeyCaptureTest, KeyNameHookTakesThePressAndDiscardsEverything) {
  KeyNameHook hook;
  EXPECT_TRUE(hook.OnKeyEvent('A', Release(0x1E)));
  EXPECT_FALSE(hook.arrived());
  // Shift counts as a key here, unlike in CharacterHook, so its press ends the wait.
  EXPECT_TRUE(hook.OnKeyEvent(vk::kShift, Press(0x2A)));
  EXPECT_TRUE(hook.arrived());
  EXPECT_EQ(hook.key_info(), Press(0x2A));
}

TEST_F(KeyCaptureTest, WaitsEndAsTheHooksSayAndSwallowTheKeysTheyTake) {
  struct Case {
    std::vector<std::string> answers;
    bool want_char;
    std::string result;
    // A leftover answer shows that the wait stopped at its key and took nothing further from the
    // queue.
    size_t answers_left;
    std::vector<std::string> reached_focus;
  };
  const Case cases[] = {
      {{"F1", "x"}, false, "F1", 1, {}},
      {{"Shift"}, false, "Shift", 0, {}},
      {{"A"}, false, "A", 0, {}},
      {{"Right Ctrl"}, false, "Right Ctrl", 0, {}},
      // F1 is swallowed and does not end the wait; 5 does.
      {{"F1", "5", "x"}, true, "5", 1, {}},
      {{"a"}, true, "a", 0, {}},
      {{"A"}, true, "A", 0, {}},
      {{"%"}, true, "%", 0, {}},
      // Shift keeps working while GETCHAR waits.
      {{"Shift", "b"},
       true,
       "b",
       0,
       {"key 257 down vk=0x10 scan=0x2A \"Shift\"",
        "key 257 up vk=0x10 scan=0x2A \"Shift\""}},
  };
  for (const Case& c : cases) {
    Answer(c.answers);
    std::string result;
    if (c.want_char) {
      CharacterHook hook(keyboard);
      // Without an arrived key the hook has no text to compare, so a failure here ends the test.
      ASSERT_EQ(WaitForKey(keyboard, desktop, hook), CaptureEnd::kArrived);
      result = hook.text();
    } else {
      KeyNameHook hook;
      ASSERT_EQ(WaitForKey(keyboard, desktop, hook), CaptureEnd::kArrived);
      result = keyboard.GetKeyNameText(hook.key_info());
    }
    EXPECT_EQ(result, c.result) << c.answers.front();
    size_t left = 0;
    while (answers.Take()) ++left;
    EXPECT_EQ(left, c.answers_left) << c.answers.front();
    // Reading the records also removes them, so the next case starts with none.
    EXPECT_EQ(KeyRecords(), c.reached_focus) << c.answers.front();
  }
  EXPECT_EQ(err.str(), "");
}

TEST_F(KeyCaptureTest, AWaitWithoutKeysEndsWithNoneAndTheHookRemoved) {
  // F5 types no character, so the hook swallows it and the wait goes on until the queue is empty.
  Answer({"F5"});
  CharacterHook hook(keyboard);
  EXPECT_EQ(WaitForKey(keyboard, desktop, hook), CaptureEnd::kNoMoreKeys);
  // A hook still installed would discard this letter and leave no record.
  keyboard.SendKeyEvent({'A', 0x1E, false, false});
  EXPECT_EQ(KeyRecords(),
            (std::vector<std::string>{"key 257 down vk=0x41 scan=0x1E \"A\""}))
      << "the capture is gone";
  EXPECT_EQ(err.str(),
            "brisquel: warning: no answer for this key wait; it ends without "
            "a key\n");
}

class CaptureHandlersTest : public ::testing::Test {
 protected:
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    Statement statement = MakeStatement(host_.machine, command, args);
    return host_.machine.commands.Command(statement.command)
        .handler(host_.machine, statement);
  }
  testing::TestMachine host_;
};

TEST_F(CaptureHandlersTest, TargetMustBeAStringVariableOrElement) {
  Machine& machine = host_.machine;
  for (std::string_view handler : {"GETKEY", "GETCHAR"}) {
    EXPECT_EQ(Run(handler, {}), kMissingParameter);
    EXPECT_EQ(Run(handler, {Str("$A")}), kInvalidParameter);
    EXPECT_EQ(Run(handler, {Var(machine, var_type::kInteger, 0)}),
              kInvalidParameter);
    EXPECT_EQ(Run(handler, {Num(3)}), kInvalidParameter);
    // The test keyboard can make no capture at all.
    EXPECT_EQ(Run(handler, {Var(machine, var_type::kString, 0)}),
              kCommandFailed);
    // A failed command, not an invalid parameter, shows that the target passed the argument checks
    // and the capture was tried.
    EXPECT_EQ(Run(handler, {Var(machine, var_type::kStringElement, 7)}),
              kCommandFailed);
  }
}

}  // namespace
}  // namespace brisquel
