// GETKEY and GETCHAR: wait for a key pressed anywhere on the desktop, taken
// away from the window that has the focus, and store its name or the
// character it types.
#ifndef BRISQUEL_COMMANDS_SYSTEM_KEY_CAPTURE_H_
#define BRISQUEL_COMMANDS_SYSTEM_KEY_CAPTURE_H_

#include <cstdint>
#include <string>

#include "host/desktop.h"
#include "host/keyboard.h"
#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// A capture that a wait runs until its key has arrived.
class WaitingHook : public KeyHook {
 public:
  bool arrived() const { return arrived_; }

 protected:
  void Arrive() { arrived_ = true; }

 private:
  bool arrived_ = false;
};

// KEYHOOK: every event is discarded; a press ends the wait and leaves its
// key information.
class KeyNameHook final : public WaitingHook {
 public:
  bool OnKeyEvent(uint8_t virtual_key, uint32_t key_info) override;
  uint32_t key_info() const { return key_info_; }

 private:
  uint32_t key_info_ = 0;
};

// CHARHOOK: Shift, Ctrl, Caps Lock and Num Lock keep working; Alt and every
// other key are discarded. A letter key (or the code after Z) ends the wait
// with its letter, capital while Shift is down; another key ends it only
// when it types a character, so function and cursor keys are swallowed and
// the wait goes on.
class CharacterHook final : public WaitingHook {
 public:
  // Keeps a reference to `keyboard`, which translates the keys.
  explicit CharacterHook(Keyboard& keyboard) : keyboard_(keyboard) {}
  bool OnKeyEvent(uint8_t virtual_key, uint32_t key_info) override;
  const std::string& text() const { return text_; }

 private:
  Keyboard& keyboard_;
  std::string text_;
};

enum class CaptureEnd {
  kArrived,
  kNoMoreKeys,  // the keyboard says no key will come any more
  kNoCapture,   // the keyboard cannot capture keys
};

// Installs `hook`, lets keys arrive (polling `desktop` once each time) until
// the hook has its key, and removes it again. There is no time limit and no
// Break test: the Break key is taken like any other.
CaptureEnd WaitForKey(Keyboard& keyboard, Desktop& desktop, WaitingHook& hook);

// Serves 43 GETKEY: the key's name into the string variable or element the
// argument begins with. Without a key (the built-in desktop's answers are
// used up) the empty text is stored; 6 when no capture can be made.
ResultCode GetKeyHandler(Machine& machine, Statement& statement);

// Serves 120 GETCHAR: the character typed, likewise.
ResultCode GetCharHandler(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_KEY_CAPTURE_H_
