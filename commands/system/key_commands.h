// Keystrokes into the focus window (SENDKEYS, SEND) and the lock lights
// (KEYON, KEYOFF, TOGGLE).
#ifndef BRISQUEL_COMMANDS_SYSTEM_KEY_COMMANDS_H_
#define BRISQUEL_COMMANDS_SYSTEM_KEY_COMMANDS_H_

#include <cstdint>
#include <string_view>

#include "host/desktop.h"
#include "host/keyboard.h"
#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Types a key text: each step is zero or more prefixes (/A Alt, /C Ctrl,
// /S Shift, /E the next of these right-hand, or the key extended), then one
// key: a plain character, "{name}" from KeyNameTable, or "/" with any other
// character, which types that character ("//" a slash, "/{" a brace). For
// each key the modifiers are pressed, the key pressed and released, then
// the modifiers released in the order they were pressed; every event is
// followed by one poll of `desktop`. A character that no key types is
// entered as itself (Keyboard::TypeCharacter) between the modifiers.
void SendKeyText(Keyboard& keyboard, Desktop& desktop, std::string_view text);

// What a light command does to its key's byte in the key state array: the
// whole byte is written (so the key also reads as not down), with input held
// back while it is read and written. `light` is vk::kNumLock, vk::kCapital
// or vk::kScroll.
enum class LightVariant : uint8_t { kKeyOn = 1, kKeyOff, kToggle };
void SetLightState(Keyboard& keyboard, LightVariant command, uint8_t light);

// Serves SENDKEYS and SEND: one non-empty String, the key text.
ResultCode SendKeysHandler(Machine& machine, Statement& statement);

// Serves KEYON, KEYOFF and TOGGLE (their LightVariant): a String or BareWord
// whose first character chooses the light (N Num Lock, C Caps Lock, S Scroll
// Lock; any case). The empty string is the fatal 999.
ResultCode LightHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_KEY_COMMANDS_H_
