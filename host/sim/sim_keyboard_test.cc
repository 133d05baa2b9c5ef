/*
 * Checks the simulated keyboard through its public calls, comparing return values, key state and
 * the exact trace text. Events go in through Press and Release or as answer lines; what comes out
 * is read from TakeRecords, from the err stream and from a ListeningHook that notes what it was
 * shown. TakeRecords is also used to drop earlier records, so the order of calls within a test
 * matters. The layout tests use tables of cases, and the remaining ones follow the state from
 * event to event.
 */
#include "host/sim/sim_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sim_test_harness.h"

namespace brisquel {
namespace {

using Records = std::vector<std::string>;

constexpr char kNotepadWithEdit[] =
    R"({"windows": [{"title": "Notepad",
                     "children": [{"class": "Edit", "focus": true}]}]})";
// The handle of the Edit child that has the focus in the fixture above; the expected records are
// built from it.
constexpr WindowHandle kEdit = sim_testing::kFirst + 1;

// Sees every event and keeps what it was shown; discards the keys in
// `discard`.
class ListeningHook final : public KeyHook {
 public:
  ListeningHook(Keyboard& keyboard, std::vector<uint8_t> discard = {})
      : keyboard_(keyboard), discard_(std::move(discard)) {}
  bool OnKeyEvent(uint8_t virtual_key, uint32_t key_info) override {
    // Reads the keyboard's state during the callback, which runs before the event changes it. A
    // real Shift press is therefore noted with shift_down false, while the Shift that PressAnswer
    // holds is noted as true.
    seen.push_back(
        {virtual_key, key_info,
         (keyboard_.GetKeyboardState()[vk::kShift] & kKeyDown) != 0});
    // Returning true makes the keyboard drop the event; with an empty list the hook merely watches
    // and the keys go on to the focus window.
    return std::find(discard_.begin(), discard_.end(), virtual_key) !=
           discard_.end();
  }
  struct Seen {
    uint8_t virtual_key;
    uint32_t key_info;
    bool shift_down;
    // Lets EXPECT_EQ compare whole vectors of Seen, so a surplus or misplaced event fails the test
    // as well as a wrong field.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;

 private:
  Keyboard& keyboard_;
  std::vector<uint8_t> discard_;
};

class SimKeyboardTest : public sim_testing::DesktopHarness {
 protected:
  // The source points at the members `answers` and `err`, so a test can assign a new queue to
  // `answers` later without setting the source again. With no terminal, waits end once the queue
  // is empty.
  SimKeyboardTest() { keyboard.SetKeySource({&answers, nullptr, &err}); }

  void Press(uint8_t virtual_key, uint8_t scan, bool extended = false) {
    keyboard.SendKeyEvent({virtual_key, scan, extended, false});
  }
  void Release(uint8_t virtual_key, uint8_t scan, bool extended = false) {
    keyboard.SendKeyEvent({virtual_key, scan, extended, true});
  }

  SimKeyboard keyboard{trace, desktop};
  AnswerQueue answers;
  std::ostringstream err;
};

TEST_F(SimKeyboardTest, LayoutIsThatOfAUsKeyboard) {
  struct KeyScanCase {
    char32_t character;
    int16_t answer;
  };
  // An answer joins the modifiers in the high byte to the virtual key in the low byte: 'a' and 'A'
  // share key 0x41 and differ by 0x100 for Shift, and Ctrl+C is 0x200 on key 0x43.
  const KeyScanCase key_scans[] = {
      {U'a', 0x041},  {U'A', 0x141},   {U'1', 0x031},     {U'!', 0x131},
      {U'*', 0x138},  {U'}', 0x1DD},   {U'/', 0x0BF},     {U' ', 0x020},
      {U'\t', 0x009}, {U'\n', 0x00D},  {U'\x03', 0x243},  // Ctrl+C
      {U'é', kNoKey}, {U'\0', kNoKey}, {U'\x7F', kNoKey}, {U'Ж', kNoKey},
  };
  for (const KeyScanCase& c : key_scans) {
    EXPECT_EQ(keyboard.VkKeyScan(c.character), c.answer)
        << "U+" << std::hex << static_cast<uint32_t>(c.character);
  }

  struct ScanCase {
    uint8_t virtual_key;
    uint8_t scan;
  };
  const ScanCase scans[] = {
      {vk::kShift, 0x2A}, {vk::kControl, 0x1D}, {vk::kMenu, 0x38},
      {0x2E, 0x53},  // Delete: the scan code it shares with the pad's Del
      {0x67, 0x47},  // pad 7
      {0x6F, 0x35},  // pad divide
      {0x70, 0x3B},       {0x79, 0x44},         {0x7A, 0x57},
      {0x87, 0x76},       {0x2C, 0x54},         {0x2F, 0x00},  // no Help key
  };
  for (const ScanCase& c : scans) {
    EXPECT_EQ(keyboard.ScanCodeOf(c.virtual_key), c.scan)
        << "vk 0x" << std::hex << int{c.virtual_key};
  }
  // The two lookups are not inverses: both 0x2A and 0x36 belong to Shift, but ScanCodeOf gives
  // 0x2A. Likewise pad 7 has scan code 0x47, which maps back to 0x24.
  EXPECT_EQ(keyboard.VirtualKeyOf(0x36), vk::kShift);
  EXPECT_EQ(keyboard.VirtualKeyOf(0x47), 0x24);  // Home, whatever Num Lock
  EXPECT_EQ(keyboard.VirtualKeyOf(0x1E), 'A');
  EXPECT_EQ(keyboard.VirtualKeyOf(0x7F), 0);
}

TEST_F(SimKeyboardTest, KeysAreNamedByScanCodeAndExtendedFlag) {
  struct Case {
    uint8_t scan;
    bool extended;
    const char* name;
  };
  // Pairs with the same scan code show that the extended flag picks the name: 0x1C is "Enter"
  // without it and "Num Enter" with it. A scan code without a key gives an empty name.
  const Case cases[] = {
      {0x1E, false, "A"},         {0x3B, false, "F1"},
      {0x1C, false, "Enter"},     {0x1C, true, "Num Enter"},
      {0x2A, false, "Shift"},     {0x36, false, "Right Shift"},
      {0x1D, true, "Right Ctrl"}, {0x38, true, "Right Alt"},
      {0x47, false, "Num 7"},     {0x47, true, "Home"},
      {0x53, false, "Num Del"},   {0x53, true, "Delete"},
      {0x1E, true, "A"},  // no other key there
      {0x7F, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyboard.GetKeyNameText(
                  key_info::Make(c.scan, c.extended, false, false)),
              c.name);
  }
}

TEST_F(SimKeyboardTest, ToAsciiFollowsShiftCapsLockAndCtrl) {
  KeyStateArray plain{};
  KeyStateArray shift{};
  shift[vk::kShift] = kKeyDown;
  KeyStateArray caps{};
  caps[vk::kCapital] = kKeyToggled;
  KeyStateArray caps_shift = caps;
  caps_shift[vk::kShift] = kKeyDown;
  KeyStateArray ctrl{};
  ctrl[vk::kControl] = kKeyDown;
  struct Case {
    uint8_t virtual_key;
    const KeyStateArray& state;
    std::string typed;
  };
  // Caps Lock affects the letter but not the digit, and Shift cancels it: 'A' with both gives "a".
  // Ctrl turns 'A' into the control character 1 and leaves '5' with no text.
  const Case cases[] = {
      {'5', plain, "5"},   {'5', shift, "%"},   {0xBD, shift, "_"},
      {'A', plain, "a"},   {'A', caps, "A"},    {'A', caps_shift, "a"},
      {'5', caps, "5"},    {'A', ctrl, "\x01"}, {'5', ctrl, ""},
      {0x0D, plain, "\r"}, {0x70, plain, ""},   {0x67, plain, "7"},
      {0x24, plain, ""},   {0x6E, plain, "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyboard.ToAscii(c.virtual_key, 0, c.state), c.typed)
        << "vk 0x" << std::hex << int{c.virtual_key};
  }
}

TEST_F(SimKeyboardTest, EventsGoToTheFocusWindowAndMoveTheKeyState) {
  Load(kNotepadWithEdit);
  // Drops what loading the fixture may have recorded, so that the comparison below covers the key
  // events alone.
  TakeRecords();
  Press(vk::kShift, 0x2A);
  EXPECT_TRUE(keyboard.GetKeyboardState()[vk::kShift] & kKeyDown);
  Release(vk::kShift, 0x2A);
  EXPECT_FALSE(keyboard.GetKeyboardState()[vk::kShift] & kKeyDown);
  Press(0x2E, 0x53, true);
  const std::string edit = "key " + std::to_string(kEdit);
  EXPECT_EQ(TakeRecords(),
            (Records{edit + " down vk=0x10 scan=0x2A \"Shift\"",
                     edit + " up vk=0x10 scan=0x2A \"Shift\"",
                     edit + " down vk=0x2E scan=0x53 ext \"Delete\""}));
}

TEST_F(SimKeyboardTest, LockKeysToggleTheirLightsAsTheStateChanges) {
  // Num Lock starts lit without a record, which is why the first lights record already says
  // num=on.
  keyboard.SetInitialLights({false, true, false});
  Press(vk::kCapital, 0x3A);
  // This second press still adds a down record but no lights record, since pressed_ is set until
  // the release.
  Press(vk::kCapital, 0x3A);  // held: a repeat does not toggle again
  Release(vk::kCapital, 0x3A);
  EXPECT_TRUE(keyboard.Lights().caps);
  KeyStateArray state = keyboard.GetKeyboardState();
  keyboard.SetKeyboardState(state);  // no change, no record
  // Clears the whole byte, toggle bit included. Writing the array back turns num off and leaves
  // caps on, because the copy was taken after Caps Lock was pressed.
  state[vk::kNumLock] = 0;
  keyboard.SetKeyboardState(state);
  EXPECT_FALSE(keyboard.Lights().num);
  EXPECT_EQ(TakeRecords(),
            (Records{"key 257 down vk=0x14 scan=0x3A \"Caps Lock\"",
                     "keyboard lights caps=on num=on scroll=off",
                     "key 257 down vk=0x14 scan=0x3A \"Caps Lock\"",
                     "key 257 up vk=0x14 scan=0x3A \"Caps Lock\"",
                     "keyboard lights caps=on num=off scroll=off"}));
}

TEST_F(SimKeyboardTest, HookSeesEveryEventFirstAndDiscardedOnesGoNowhere) {
  // Only Caps Lock is discarded; Delete passes through the same hook and must still reach the
  // focus window.
  ListeningHook hook(keyboard, {vk::kCapital});
  ASSERT_TRUE(keyboard.SetKeyHook(&hook));
  Press(vk::kCapital, 0x3A);
  Release(vk::kCapital, 0x3A);
  Press(0x2E, 0x53, true);
  Release(0x2E, 0x53, true);
  ASSERT_TRUE(keyboard.SetKeyHook(nullptr));
  // The hook is gone by now, so this press appears in the trace but not in hook.seen, which stays
  // at four events.
  Press(vk::kShift, 0x2A);
  EXPECT_FALSE(keyboard.Lights().caps) << "a discarded key toggles nothing";
  // The scan code sits in bits 16 to 23 and the low bit is a count of 1, so Caps Lock gives
  // 0x003A0001. A release adds 0xC0000000, and the extended Delete adds 0x01000000.
  EXPECT_EQ(hook.seen, (std::vector<ListeningHook::Seen>{
                           {vk::kCapital, 0x003A0001, false},
                           {vk::kCapital, 0xC03A0001, false},
                           {0x2E, 0x01530001, false},
                           {0x2E, 0xC1530001, false},
                       }));
  EXPECT_EQ(TakeRecords(),
            (Records{"keyboard capture on",
                     "keyboard captured down vk=0x14 scan=0x3A \"Caps Lock\"",
                     "keyboard captured up vk=0x14 scan=0x3A \"Caps Lock\"",
                     "key 257 down vk=0x2E scan=0x53 ext \"Delete\"",
                     "key 257 up vk=0x2E scan=0x53 ext \"Delete\"",
                     "keyboard capture off",
                     "key 257 down vk=0x10 scan=0x2A \"Shift\""}));
}

TEST_F(SimKeyboardTest, CharactersWithoutAKeyAreEnteredAsThemselves) {
  EXPECT_TRUE(keyboard.TypeCharacter(U'é'));
  EXPECT_TRUE(keyboard.TypeCharacter(U'😀'));
  EXPECT_FALSE(keyboard.TypeCharacter(U'\0'));
  // U+0085 lies in the upper control range, 0x7F to 0x9F, and is refused like the null character;
  // neither leaves a record.
  EXPECT_FALSE(keyboard.TypeCharacter(U'\x85'));
  EXPECT_EQ(TakeRecords(), (Records{"key 257 unicode U+00E9 \"é\"",
                                    "key 257 unicode U+1F600 \"😀\""}));
}

TEST_F(SimKeyboardTest, HoldingInputBackIsRecordedWhenItChanges) {
  // The return value is the setting before the call: true at first, then false twice. The middle
  // call changes nothing, hence two records for three calls.
  EXPECT_TRUE(keyboard.EnableHardwareInput(false));
  EXPECT_FALSE(keyboard.EnableHardwareInput(false));
  EXPECT_FALSE(keyboard.EnableHardwareInput(true));
  EXPECT_EQ(TakeRecords(),
            (Records{"keyboard input off", "keyboard input on"}));
}

TEST_F(SimKeyboardTest, AnswerCharactersPressTheirKeyWithShiftHeld) {
  ListeningHook hook(keyboard);
  keyboard.SetKeyHook(&hook);
  EXPECT_TRUE(keyboard.PressAnswer("A"));
  EXPECT_TRUE(keyboard.PressAnswer("a"));
  EXPECT_FALSE(keyboard.GetKeyboardState()[vk::kShift] & kKeyDown);
  // Both answers give the same key and the same key_info; only shift_down tells "A" from "a".
  // There are two events per answer, so the held Shift sent none of its own.
  EXPECT_EQ(hook.seen, (std::vector<ListeningHook::Seen>{
                           {'A', 0x001E0001, true},
                           {'A', 0xC01E0001, true},
                           {'A', 0x001E0001, false},
                           {'A', 0xC01E0001, false},
                       }));
}

TEST_F(SimKeyboardTest, AnswerNamesPressTheKeyOfThatName) {
  struct Case {
    const char* line;
    bool num_lock;
    uint8_t virtual_key;
    uint32_t key_info;  // of the press
  };
  // "Num 7" appears twice because Num Lock decides its virtual key, 0x24 when off and 0x67 when
  // on, while the key_info stays the same.
  const Case cases[] = {
      {"F1", false, 0x70, 0x003B0001},
      {"f1", false, 0x70, 0x003B0001},
      {"Right Alt", false, vk::kMenu, 0x01380001},
      {"Shift", false, vk::kShift, 0x002A0001},
      {"Num 7", false, 0x24, 0x00470001},
      {"Num 7", true, 0x67, 0x00470001},
      {"Num /", false, 0x6F, 0x01350001},
  };
  for (const Case& c : cases) {
    // A new keyboard for each case starts with no key held and with its own Num Lock setting, so
    // no case can affect the next.
    SimKeyboard fresh(trace, desktop);
    fresh.SetInitialLights({false, c.num_lock, false});
    ListeningHook hook(fresh);
    fresh.SetKeyHook(&hook);
    ASSERT_TRUE(fresh.PressAnswer(c.line)) << c.line;
    ASSERT_EQ(hook.seen.size(), 2u) << c.line;
    EXPECT_EQ(hook.seen[0].virtual_key, c.virtual_key) << c.line;
    EXPECT_EQ(hook.seen[0].key_info, c.key_info) << c.line;
    // Alt's own release comes while Alt is down.
    uint32_t alt = c.virtual_key == vk::kMenu ? key_info::kAltDown : 0;
    // A release repeats the press's value with the top two bits set, for a key that was down and
    // is now going up: F1 goes from 0x003B0001 to 0xC03B0001.
    EXPECT_EQ(hook.seen[1].key_info, c.key_info | 0xC0000000 | alt) << c.line;
  }
  // These fail in different ways: the empty line and the unknown names find no entry in the name
  // search, while "é" is a single character without a key and is refused before that search.
  for (const char* no_key : {"", "Blah", "é", "F25"}) {
    EXPECT_FALSE(keyboard.PressAnswer(no_key)) << no_key;
  }
}

TEST_F(SimKeyboardTest, KeyWaitsTakeAnswersThenTheTerminalAndWarnAtTheEnd) {
  answers = AnswerQueue({"Blah", "F2"});
  // "Blah" presses nothing, yet the wait returns true because a line was there. The second wait
  // presses F2, and the third finds the queue empty.
  EXPECT_TRUE(keyboard.WaitForKeyEvents());
  EXPECT_TRUE(keyboard.WaitForKeyEvents());
  EXPECT_FALSE(keyboard.WaitForKeyEvents());
  EXPECT_EQ(err.str(),
            "brisquel: warning: answer \"Blah\" names no key; it is skipped\n"
            "brisquel: warning: no answer for this key wait; it ends without "
            "a key\n");

  // The line ends in a carriage return and a newline; getline leaves the former, and the name
  // "Enter" matches because NextAnswer strips it.
  std::istringstream terminal("Enter\r\n");
  std::ostringstream terminal_err;
  SimKeyboard asking(trace, desktop);
  asking.SetKeySource({nullptr, &terminal, &terminal_err});
  // Drops the records of the F2 press above, which went to the same trace.
  TakeRecords();
  EXPECT_TRUE(asking.WaitForKeyEvents());
  EXPECT_FALSE(asking.WaitForKeyEvents());  // end of input
  // Each wait prints the prompt. The second one meets the end of input, so a newline comes between
  // its prompt and the warning.
  EXPECT_EQ(terminal_err.str(),
            "-- key? -- key? \nbrisquel: warning: no answer for this key "
            "wait; it ends without a key\n");
  EXPECT_EQ(TakeRecords(), (Records{"key 257 down vk=0x0D scan=0x1C \"Enter\"",
                                    "key 257 up vk=0x0D scan=0x1C \"Enter\""}));
}

}  // namespace
}  // namespace brisquel
