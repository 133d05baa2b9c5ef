// How the records of keys, lock lights, key captures and mouse events read.
// The built-in desktop writes them, and the real desktop writes the same
// forms, so that the traces of a dry run and a real run compare line by line:
//   key <focus> down|up vk=0x41 scan=0x1E [ext] "A"
//   key <focus> unicode U+00E9 "é"
//   keyboard captured down|up vk=0x70 scan=0x3B "F1"
//   keyboard capture on|off
//   keyboard input off|on
//   keyboard lights caps=on num=off scroll=off
//   mouse move +60,+40 at 100,100 | mouse left down at 100,100
#ifndef BRISQUEL_HOST_INPUT_RECORDS_H_
#define BRISQUEL_HOST_INPUT_RECORDS_H_

#include <cstdint>
#include <string>

#include "host/keyboard.h"
#include "host/mouse.h"

namespace brisquel {

inline constexpr char kKeyFamily[] = "key";
inline constexpr char kKeyboardFamily[] = "keyboard";
inline constexpr char kMouseFamily[] = "mouse";

// "down vk=0x41 scan=0x1E "A"": the event with its key's name as
// GetKeyNameText gives it.
std::string KeyEventForTrace(const KeyEvent& event);
// "unicode U+00E9 "é"": a character entered without a key.
std::string UnicodeEntryForTrace(char32_t character);
// The `what` of the "keyboard" records.
std::string CapturedKeyForTrace(const KeyEvent& event);
std::string CaptureForTrace(bool on);
std::string HardwareInputForTrace(bool enabled);
std::string LightsForTrace(const KeyLights& lights);
// "move +60,+40 at 100,100", "left down, left up at 5,5"; `at` is where the
// pointer is after the event.
std::string MouseEventForTrace(uint16_t flags, int16_t dx, int16_t dy,
                               Point at);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_INPUT_RECORDS_H_
