/*
 * Builds the text of the trace records for key, lock-light, capture and mouse events. The
 * functions here keep no state and record nothing: they return a string for the caller to record.
 * The captured-key form wraps the plain key form, so a change to one changes both. Because traces
 * are compared line by line, spacing, letter case and digit counts are part of the format.
 */
#include "host/input_records.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/utf8_codec.h"
#include "host/trace_records.h"
#include "host/us_keyboard_layout.h"

namespace brisquel {
namespace {

// `digits` is a minimum width: with 4, 0xE9 gives "00E9" and 0x1F600 gives "1F600".
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string OnOff(bool on) {
  return on ? "on" : "off";
}

// std::to_string supplies the minus sign itself; zero counts as positive and reads "+0".
std::string Signed(int value) {
  return (value < 0 ? "" : "+") + std::to_string(value);
}

struct ButtonWord {
  uint16_t flag;
  std::string_view word;
};

// The order here is the order of the words in a record: flags 0x0006 read "left down, left up".
constexpr std::array<ButtonWord, 6> kButtonWords = {{
    {mouse_flag::kLeftDown, "left down"},
    {mouse_flag::kLeftUp, "left up"},
    {mouse_flag::kRightDown, "right down"},
    {mouse_flag::kRightUp, "right up"},
    {mouse_flag::kMiddleDown, "middle down"},
    {mouse_flag::kMiddleUp, "middle up"},
}};

}  // namespace

std::string KeyEventForTrace(const KeyEvent& event) {
  // The name is looked up by scan code and extended flag, not by virtual-key code.
  uint32_t info =
      key_info::Make(event.scan_code, event.extended, event.release, false);
  return std::string(event.release ? "up" : "down") + " vk=0x" +
         Hex(event.virtual_key, 2) + " scan=0x" + Hex(event.scan_code, 2) +
         (event.extended ? " ext " : " ") + QuoteForTrace(UsKeyName(info));
}

std::string UnicodeEntryForTrace(char32_t character) {
  std::string text;
  AppendUtf8(character, &text);
  return "unicode U+" + Hex(character, 4) + " " + QuoteForTrace(text);
}

std::string CapturedKeyForTrace(const KeyEvent& event) {
  return "captured " + KeyEventForTrace(event);
}

std::string CaptureForTrace(bool on) {
  return "capture " + OnOff(on);
}

std::string HardwareInputForTrace(bool enabled) {
  return "input " + OnOff(enabled);
}

std::string LightsForTrace(const KeyLights& lights) {
  return "lights caps=" + OnOff(lights.caps) + " num=" + OnOff(lights.num) +
         " scroll=" + OnOff(lights.scroll);
}

std::string MouseEventForTrace(uint16_t flags, int16_t dx, int16_t dy,
                               Point at) {
  std::string parts;
  if (flags & mouse_flag::kMove)
    parts = "move " + Signed(dx) + "," + Signed(dy);
  for (const ButtonWord& button : kButtonWords) {
    if (!(flags & button.flag)) continue;
    if (!parts.empty()) parts += ", ";
    parts += button.word;
  }
  // An event with none of the known flags still gives a full record, such as "none at 5,5".
  if (parts.empty()) parts = "none";
  return parts + " at " + std::to_string(at.x) + "," + std::to_string(at.y);
}

}  // namespace brisquel
