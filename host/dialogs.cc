/*
 * Turns a message-box style into its buttons and a button into its word, using fixed tables whose
 * order must follow the numeric values that index them.
 */
#include "host/dialogs.h"

#include <array>

namespace brisquel {

namespace {

using Buttons = std::vector<DialogButton>;

// Indexed by the style's button bits.
const std::array<Buttons, 6> kButtonSets = {{
    {DialogButton::kOk},
    {DialogButton::kOk, DialogButton::kCancel},
    {DialogButton::kAbort, DialogButton::kRetry, DialogButton::kIgnore},
    {DialogButton::kYes, DialogButton::kNo, DialogButton::kCancel},
    {DialogButton::kYes, DialogButton::kNo},
    {DialogButton::kRetry, DialogButton::kCancel},
}};

// Indexed by the DialogButton value.
constexpr std::array<std::string_view, 8> kButtonWords = {
    "", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

}  // namespace

std::vector<DialogButton> ButtonsOf(uint16_t style) {
  // Icon and default-button bits drop out here: style 0x124 gives set 4, Yes and No.
  size_t set = style & mb::kButtonMask;
  // Button bits 6 to 15 have no set and fall back to OK alone.
  if (set >= kButtonSets.size()) set = 0;
  return kButtonSets[set];
}

std::string_view ButtonWord(DialogButton button) {
  // A negative value turns into a huge index and so gets the empty word too.
  size_t index = static_cast<size_t>(button);
  return index < kButtonWords.size() ? kButtonWords[index] : "";
}

}  // namespace brisquel
