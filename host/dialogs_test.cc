/*
 * Checks both lookups of host/dialogs.h: the six button sets, button bits beyond them, and the
 * word of each button.
 */
#include "host/dialogs.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

using B = DialogButton;

TEST(ButtonsOfTest, ButtonBitsChooseTheSetAndOtherBitsDoNotMatter) {
  struct Case {
    uint16_t style;
    std::vector<DialogButton> buttons;
  };
  // The last three rows go beyond the plain sets: 0x124 keeps only button bits 4, while 6 and 0xF
  // lie past the last set, 5, and give OK.
  const Case cases[] = {
      {mb::kOk, {B::kOk}},
      {mb::kOkCancel, {B::kOk, B::kCancel}},
      {mb::kAbortRetryIgnore, {B::kAbort, B::kRetry, B::kIgnore}},
      {mb::kYesNoCancel, {B::kYes, B::kNo, B::kCancel}},
      {mb::kYesNo, {B::kYes, B::kNo}},
      {mb::kRetryCancel, {B::kRetry, B::kCancel}},
      {mb::kYesNo | mb::kIconQuestion | mb::kDefButton2, {B::kYes, B::kNo}},
      {0x6, {B::kOk}},
      {0xF | mb::kIconStop, {B::kOk}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonsOf(c.style), c.buttons) << "style " << c.style;
  }
}

TEST(ButtonWordTest, EveryButtonHasItsWord) {
  EXPECT_EQ(ButtonWord(B::kOk), "OK");
  EXPECT_EQ(ButtonWord(B::kCancel), "Cancel");
  EXPECT_EQ(ButtonWord(B::kAbort), "Abort");
  EXPECT_EQ(ButtonWord(B::kRetry), "Retry");
  EXPECT_EQ(ButtonWord(B::kIgnore), "Ignore");
  EXPECT_EQ(ButtonWord(B::kYes), "Yes");
  EXPECT_EQ(ButtonWord(B::kNo), "No");
  // kFailed is 0, so this reads the table's empty first entry, not the out-of-range answer.
  EXPECT_EQ(ButtonWord(B::kFailed), "");
}

}  // namespace
}  // namespace brisquel
