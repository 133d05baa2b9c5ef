// Characters typed through the keymap's own keys (AltGr levels included)
// or, when no key types them, through a spare key code bound to the
// character for the moment.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <thread>

#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard.h"

namespace brisquel {
namespace {

using Clock = std::chrono::steady_clock;

// Bindings unused this long are given back while the job goes on.
constexpr auto kBindingIdle = std::chrono::seconds(1);
constexpr size_t kMaxSpareCodes = 8;

}  // namespace

void X11Keyboard::FindSpareCodes() {
  Display* d = x_.display();
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(d, &min, &max);
  KeySym* map =
      XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
  if (map == nullptr) return;
  for (int code = max; code >= min && spare_codes_.size() < kMaxSpareCodes;
       --code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) {
      empty = empty && map[(code - min) * per + i] == NoSymbol;
    }
    if (empty) spare_codes_.push_back(static_cast<unsigned char>(code));
  }
  XFree(map);
}

bool X11Keyboard::TypeCharacter(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0) ||
      character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return false;
  }
  UnbindIdle();
  RefreshLayout();
  return TypeFromKeymap(character) || TypeBound(character);
}

// Only while no Shift, Caps Lock or AltGr is in effect, which would change
// the level the key types; a bound key code has one level and needs none.
bool X11Keyboard::TypeFromKeymap(char32_t character) {
  XkbStateRec state{};
  XkbGetState(x_.display(), XkbUseCoreKbd, &state);
  if (state.mods & (ShiftMask | LockMask | level3_mask_)) return false;
  std::optional<KeyChoice> choice = FindCharacter(character, true);
  if (!choice) return false;
  const bool shift = choice->mods & ShiftMask;
  const bool level3 = level3_mask_ != 0 && (choice->mods & level3_mask_);
  if (shift && shift_keycode_ == 0) return false;
  if (level3) FakeKey(level3_keycode_, true);
  if (shift) FakeKey(shift_keycode_, true);
  FakeKey(choice->keycode, true);
  FakeKey(choice->keycode, false);
  if (shift) FakeKey(shift_keycode_, false);
  if (level3) FakeKey(level3_keycode_, false);
  return true;
}

bool X11Keyboard::TypeBound(char32_t character) {
  BoundCode* bound = BindCode(character);
  if (bound == nullptr) return false;
  FakeKey(bound->keycode, true);
  FakeKey(bound->keycode, false);
  bound->last_use = Clock::now();
  return true;
}

X11Keyboard::BoundCode* X11Keyboard::BindCode(char32_t character) {
  for (BoundCode& bound : bound_) {
    if (bound.character == character) return &bound;
  }
  BoundCode* target = nullptr;
  for (unsigned char code : spare_codes_) {
    bool taken = false;
    for (const BoundCode& bound : bound_)
      taken = taken || bound.keycode == code;
    if (!taken) {
      bound_.push_back({code, 0, Clock::now()});
      target = &bound_.back();
      break;
    }
  }
  if (target == nullptr) {
    if (bound_.empty()) return nullptr;  // no spare key code at all
    target = &bound_.front();
    for (BoundCode& bound : bound_) {
      if (bound.last_use < target->last_use) target = &bound;
    }
    // Its last character may still be on its way to the client.
    std::this_thread::sleep_until(target->last_use + kBindingSettle);
  }
  KeySym syms[2] = {KeysymOfCharacter(character), KeysymOfCharacter(character)};
  X11ErrorTrap trap(x_.display());
  XChangeKeyboardMapping(x_.display(), target->keycode, 2, syms, 1);
  if (trap.Result() != X11Result::kOk) return nullptr;
  target->character = character;
  target->last_use = Clock::now();
  return target;
}

void X11Keyboard::Unbind(BoundCode& bound) {
  KeySym none[2] = {NoSymbol, NoSymbol};
  X11ErrorTrap trap(x_.display());
  XChangeKeyboardMapping(x_.display(), bound.keycode, 2, none, 1);
  trap.Result();
}

void X11Keyboard::UnbindIdle() {
  if (bound_.empty()) return;
  const auto now = Clock::now();
  std::erase_if(bound_, [&](BoundCode& bound) {
    if (now - bound.last_use < kBindingIdle) return false;
    Unbind(bound);
    return true;
  });
}

}  // namespace brisquel
