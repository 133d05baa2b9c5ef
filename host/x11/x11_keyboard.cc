// The keyboard of an X server: state, lights and key events.
#include "host/x11/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/input_records.h"
#include "host/us_keyboard_layout.h"
#include "host/x11/x11_break_key.h"
#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard_watch.h"

namespace brisquel {
namespace {

constexpr int kFirstKeycode = X11KeyboardLayout::kFirstKeycode;
constexpr int kLastKeycode = X11KeyboardLayout::kLastKeycode;

// In the order LightIndex counts, since both the names and the per-light arrays are indexed by it.
constexpr std::array<const char*, 3> kIndicatorNames = {"Caps Lock", "Num Lock",
                                                        "Scroll Lock"};

size_t LightIndex(LockKey light) {
  switch (light) {
    case LockKey::kCaps: return 0;
    case LockKey::kNum: return 1;
    default: return 2;
  }
}

LockKey LightOfVirtualKey(uint8_t virtual_key) {
  switch (virtual_key) {
    case vk::kCapital: return LockKey::kCaps;
    case vk::kNumLock: return LockKey::kNum;
    default: return LockKey::kScroll;
  }
}

bool IsModifierKey(uint8_t virtual_key) {
  return virtual_key == vk::kShift || virtual_key == vk::kControl ||
         virtual_key == vk::kMenu || virtual_key == 0x5B || virtual_key == 0x5C;
}

// The pad's digits and decimal point, which share their keys with the
// cursor block's meanings.
bool IsPadDigit(uint8_t virtual_key) {
  return (virtual_key >= 0x60 && virtual_key <= 0x69) || virtual_key == 0x6E;
}

// The left- or right-hand code of a modifier key, 0 for other keys.
uint8_t SideKey(uint8_t virtual_key, int keycode) {
  // The right Shift has a scan code of its own, while the right Ctrl and Alt share theirs with the
  // left and differ only in the extended flag. Keycode 105 is evdev 97, which is 0x1D extended, so
  // Ctrl there gives 0xA3.
  PcKey key = PcKeyOfEvdev(static_cast<uint16_t>(keycode - kX11KeycodeOffset));
  switch (virtual_key) {
    case vk::kShift: return key.scan_code == 0x36 ? 0xA1 : 0xA0;
    case vk::kControl: return key.extended ? 0xA3 : 0xA2;
    case vk::kMenu: return key.extended ? 0xA5 : 0xA4;
    default: return 0;
  }
}

bool SameLights(const KeyLights& a, const KeyLights& b) {
  return a.caps == b.caps && a.num == b.num && a.scroll == b.scroll;
}

}  // namespace

X11Keyboard::X11Keyboard(X11Connection& connection, X11KeyboardOptions options)
    : x_(connection),
      options_(std::move(options)),
      display_name_(DisplayString(connection.display())),
      record_(options_.record_directory,
              X11KeyboardRecord::DisplayKey(display_name_)) {
  Display* d = x_.display();
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(d, &opcode, &xkb_event_, &error, &major, &minor)) {
    const unsigned int events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask |
                                XkbStateNotifyMask |
                                XkbIndicatorStateNotifyMask;
    XkbSelectEvents(d, XkbUseCoreKbd, events, events);
    for (size_t i = 0; i < kLights; ++i) {
      int index = -1;
      if (XkbGetNamedIndicator(d, x_.Intern(kIndicatorNames[i]), &index,
                               nullptr, nullptr, nullptr)) {
        indicator_index_[i] = index;
      }
    }
  }
  layout_ = X11KeyboardLayout::Read(d);
  if (layout_ != nullptr) {
    GiveBackLeftovers();
    ReconcileBindings();
  }
  ReadServerState();
  // Listening starts only once the layout and the state are in place, so HandleEvent does not meet
  // a half-built object.
  x_.AddListener(this);
  x_.AddLostServerHandler(this);
}

X11Keyboard::~X11Keyboard() {
  Display* d = x_.display();
  {
    X11ErrorTrap trap(d);
    // A key pressed through XTest stays down in the server until it is released, so whatever we
    // still hold goes up first, while the layout FakeKey consults and the bindings are still
    // there.
    for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
      if (held_[code]) FakeKey(static_cast<unsigned char>(code), false);
    }
    if (hook_ != nullptr) XUngrabKeyboard(d, CurrentTime);
    GiveBackAll();
    trap.Result();
  }
  watch_.reset();
  x_.RemoveLostServerHandler(this);
  x_.RemoveListener(this);
}

void X11Keyboard::Record(const char* family, const std::string& what) {
  if (options_.trace != nullptr) options_.trace->Record(family, what);
}

void X11Keyboard::RecordKey(const std::string& what) {
  if (options_.trace == nullptr) return;
  // The focus window is asked once per command.
  uint32_t tests =
      options_.break_key != nullptr ? options_.break_key->tests() : 0;
  // Keys sent between two tests of the Break key share one focus reading. Without a Break key
  // there is no count to tell commands apart, so the focus is asked for every key.
  if (!focus_tests_ || *focus_tests_ != tests ||
      options_.break_key == nullptr) {
    focus_ = options_.focus ? options_.focus() : 0;
    focus_tests_ = tests;
  }
  Record(kKeyFamily, std::to_string(focus_) + " " + what);
}

// The runner tests the Break key before and after every command: a test
// since the last call means the user may have pressed keys meanwhile.
void X11Keyboard::BeginCommandIfNew() {
  // A hook may call back into this class while its event is being handled; such a call belongs to
  // the running command and must not start another.
  if (options_.break_key == nullptr || handling_event_) return;
  if (options_.break_key->tests() != command_tests_) BeginCommand();
}

void X11Keyboard::BeginCommand() {
  if (handling_event_) return;
  if (options_.break_key != nullptr)
    command_tests_ = options_.break_key->tests();
  ReadServerState();
}

void X11Keyboard::ReadServerState() {
  Display* d = x_.display();
  // Processing events while one is being handled would enter HandleEvent again from within itself.
  if (!handling_event_) x_.ProcessEvents();
  // This is the serial of the first request of the reading below. Notifications with a lower
  // serial describe an older state, and HandleEvent drops them: with 500 here, one numbered 499 is
  // ignored and one numbered 500 counts.
  confirmed_serial_ = NextRequest(d);
  XkbStateRec state{};
  if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) group_ = state.group;
  XkbGetIndicatorState(d, XkbUseCoreKbd, &indicators_);
  char keys[32] = {};
  XQueryKeymap(d, keys);
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    // The server's key map has one bit per keycode: keycode 50 is bit 2 of byte 6.
    bool down = keys[code / 8] & (1 << (code % 8));
    // Keys down that we did not press belong to the user or another client. They are kept apart
    // from held_, because the destructor releases only our own.
    foreign_held_[code] = down && !held_[code];
  }
  unsure_ = false;
  if (layout_ != nullptr && layout_->group() != group_) {
    layout_->Rebuild(group_, LentKeycodes());
  }
}

// Everything we sent has been taken and its notifications are read.
void X11Keyboard::Settle() {
  XSync(x_.display(), False);
  if (!handling_event_) x_.ProcessEvents();
  unsure_ = false;
}

// The order matters: reading events may mark the layout stale or change the group, and settling
// brings in what our own modifier presses changed. Only then is it known whether to read the
// layout anew or merely rebuild it for the group. layout_ can still be null afterwards, so callers
// have to check it.
void X11Keyboard::EnsureLayout() {
  if (!handling_event_) x_.ProcessEvents();
  if (unsure_) Settle();
  if (layout_stale_ || layout_ == nullptr) ReloadLayout();
  if (layout_ != nullptr && layout_->group() != group_) {
    layout_->Rebuild(group_, LentKeycodes());
  }
}

void X11Keyboard::ReloadLayout() {
  layout_stale_ = false;
  std::unique_ptr<X11KeyboardLayout> fresh =
      X11KeyboardLayout::Read(x_.display());
  // A failed read keeps the layout in use; when there is none yet, EnsureLayout tries again on its
  // next call.
  if (fresh == nullptr) return;
  layout_ = std::move(fresh);
  ReconcileBindings();
}

void X11Keyboard::HandleEvent(const XEvent& event) {
  if (event.type == xkb_event_) {
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    switch (xkb.any.xkb_type) {
      case XkbNewKeyboardNotify: layout_stale_ = true; break;
      case XkbMapNotify: {
        // A change is told once for each keyboard device it reaches.
        const unsigned long serial = xkb.any.serial;
        // Events arrive in serial order, so older serials are done with, but the event's own stays
        // for the repeats from other devices. With {40, 45} stored, event 45 drops 40 and is
        // recognised as ours; event 46 then empties the set and marks the layout stale.
        own_change_serials_.erase(own_change_serials_.begin(),
                                  own_change_serials_.lower_bound(serial));
        if (own_change_serials_.count(serial) == 0) layout_stale_ = true;
        break;
      }
      case XkbStateNotify:
        // An older serial means the notification was sent before our last reading or lock change
        // and would undo it.
        if (xkb.any.serial >= confirmed_serial_) {
          group_ = static_cast<unsigned int>(xkb.state.group);
        }
        break;
      case XkbIndicatorStateNotify:
        if (xkb.any.serial >= confirmed_serial_) {
          indicators_ = xkb.indicators.state;
        }
        break;
      default: break;
    }
    return;
  }
  if (event.type == MappingNotify) {
    // Our own changes are in the layout already; Xlib's copy of the keymap
    // is only used for others'.
    if (own_change_serials_.count(event.xmapping.serial) == 0) {
      // Xlib wants a pointer it may write through, and the event is const here.
      XMappingEvent mapping = event.xmapping;
      XRefreshKeyboardMapping(&mapping);
    }
    return;
  }
  if (hook_ == nullptr ||
      (event.type != KeyPress && event.type != KeyRelease)) {
    return;
  }
  const unsigned int code = event.xkey.keycode & 0xFF;
  const bool release = event.type == KeyRelease;
  PcKey key = PcKeyOfEvdev(static_cast<uint16_t>(code - kX11KeycodeOffset));
  // The last argument is true for a release and for a press of a key already down, which tells a
  // repeat from a first press: two presses in a row pass false, then true.
  uint32_t info = key_info::Make(key.scan_code, key.extended, release,
                                 release || captured_down_[code]);
  if (event.xkey.state & Mod1Mask) info |= key_info::kAltDown;
  captured_down_[code] = !release;
  // The grab already keeps the key from the focus window.
  handling_event_ = true;
  // GetKeyboardState uses these modifiers when the hook calls it. The handling flag has to be set
  // before the virtual key is looked up too, since that lookup reaches EnsureLayout, which would
  // otherwise process events in the middle of this one.
  event_modifiers_ = event.xkey.state;
  const uint8_t virtual_key =
      VirtualKeyOfKeycode(static_cast<unsigned char>(code));
  const bool taken = hook_->OnKeyEvent(virtual_key, info);
  handling_event_ = false;
  const KeyEvent what{virtual_key, key.scan_code, key.extended, release};
  if (taken) {
    Record(kKeyboardFamily, CapturedKeyForTrace(what));
  } else {
    RecordKey(KeyEventForTrace(what));
  }
}

bool X11Keyboard::LightOn(LockKey light) {
  if (unsure_ && !handling_event_) Settle();
  const LockPress& press = lock_press_[LightIndex(light)];
  // A lock key we hold counts as toggled from the press on. XKB turns a lock that was on off only
  // at the release, so the indicator alone would still show it lit.
  if (press.held) return !press.was_on;
  int index = indicator_index_[LightIndex(light)];
  // A light without a known indicator has a negative index and reads as off, which also keeps the
  // shift valid.
  return index >= 0 && (indicators_ & (1u << index)) != 0;
}

KeyLights X11Keyboard::View() {
  return {LightOn(LockKey::kCaps), LightOn(LockKey::kNum),
          LightOn(LockKey::kScroll)};
}

void X11Keyboard::RecordLightsIfChanged(const KeyLights& before) {
  if (options_.trace == nullptr) return;
  KeyLights now = View();
  if (!SameLights(before, now)) Record(kKeyboardFamily, LightsForTrace(now));
}

KeyLights X11Keyboard::Lights() {
  // Asking for the lights always rereads the server, whether or not the Break key was tested since
  // the last call.
  BeginCommand();
  return View();
}

bool X11Keyboard::SetLights(const KeyLights& lights) {
  BeginCommandIfNew();
  SetLock(LockKey::kCaps, lights.caps);
  SetLock(LockKey::kNum, lights.num);
  SetLock(LockKey::kScroll, lights.scroll);
  Record(kKeyboardFamily, LightsForTrace(lights));
  // False when a light did not follow, as when there is no layout and SetLock leaves it alone.
  return SameLights(View(), lights);
}

// Through the lock modifier where the lock has one; Scroll Lock usually
// has none and is an indicator of its own.
void X11Keyboard::SetLock(LockKey light, bool on) {
  if (LightOn(light) == on || layout_ == nullptr) return;
  Display* d = x_.display();
  const size_t i = LightIndex(light);
  unsigned int mask = light == LockKey::kCaps  ? LockMask
                      : light == LockKey::kNum ? layout_->num_lock_mask()
                                               : layout_->scroll_lock_mask();
  if (mask != 0) {
    // Only the bits in mask are touched, so the other locks keep their state.
    XkbLockModifiers(d, XkbUseCoreKbd, mask, on ? mask : 0);
  } else {
    XkbSetNamedIndicator(d, x_.Intern(kIndicatorNames[i]), True, on, False,
                         nullptr);
  }
  XFlush(d);
  // What the server notified before this request no longer holds.
  confirmed_serial_ = NextRequest(d) - 1;
  // A remembered press would make LightOn go on answering from the key instead of from the value
  // set here.
  lock_press_[i] = {};
  if (indicator_index_[i] >= 0) {
    const unsigned int bit = 1u << indicator_index_[i];
    // The expected result is entered at once, so that LightOn is right before the server's
    // notification arrives.
    indicators_ = on ? indicators_ | bit : indicators_ & ~bit;
  }
}

bool X11Keyboard::HeldWithMask(unsigned int mask) const {
  const unsigned char* modmap = layout_->desc()->map->modmap;
  if (modmap == nullptr) return false;
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    // Shift held by the user counts as much as Shift held by us, since the server applies both to
    // the next key.
    if ((held_[code] || foreign_held_[code]) && (modmap[code] & mask)) {
      return true;
    }
  }
  return false;
}

int16_t X11Keyboard::VkKeyScan(char32_t character) {
  if (character == 0) return kNoKey;
  // Control characters are answered from the US table, without asking the server or the layout.
  if (character < 0x20) return UsVkKeyScan(character);
  BeginCommandIfNew();
  EnsureLayout();
  if (layout_ == nullptr) return kNoKey;
  std::optional<X11KeyboardLayout::KeyChoice> choice = layout_->Find(character);
  // The result can only express Shift, so a character that needs any other modifier, such as
  // AltGr, counts as having no key.
  if (!choice || (choice->mods & ~static_cast<unsigned int>(ShiftMask))) {
    return kNoKey;
  }
  int scan = choice->keycode - kX11KeycodeOffset;
  // These scan codes belong to the numeric pad and are shared with extended keys, so they would
  // not name one key: 0x4B is pad 4 and, extended, Left.
  if (scan >= 0x80 || (scan >= 0x47 && scan <= 0x53) || scan == 0x37) {
    return kNoKey;
  }
  uint8_t virtual_key = layout_->VirtualKeyOfScan(static_cast<uint8_t>(scan));
  // The virtual key must lead back to the same scan code. When two keys have the same one,
  // ScanCodeOf finds the lower scan code, and sending the result would press that key instead.
  if (virtual_key == 0 || ScanCodeOf(virtual_key) != scan) return kNoKey;
  int needs = (choice->mods & ShiftMask) ? kNeedsShift : 0;
  // The virtual key is in the low byte and the shift flag in the high byte, so a shifted key 0x41
  // gives 0x41 | kNeedsShift << 8.
  return static_cast<int16_t>(virtual_key | needs << 8);
}

uint8_t X11Keyboard::ScanCodeOf(uint8_t virtual_key) {
  if (virtual_key == 0) return 0;
  EnsureLayout();
  uint8_t scan = 0;
  for (int s = 1; s < 0x80 && layout_ != nullptr && scan == 0; ++s) {
    if (layout_->VirtualKeyOfScan(static_cast<uint8_t>(s)) == virtual_key) {
      scan = static_cast<uint8_t>(s);
    }
  }
  if (scan == 0) scan = UsScanCodeOf(virtual_key);
  // Remembered for SendKeyEvent, which uses the last question to tell a pad digit from the cursor
  // key on the same scan code.
  asked_virtual_key_ = virtual_key;
  asked_scan_ = scan;
  return scan;
}

uint8_t X11Keyboard::VirtualKeyOf(uint8_t scan_code) {
  EnsureLayout();
  uint8_t virtual_key =
      layout_ != nullptr ? layout_->VirtualKeyOfScan(scan_code) : 0;
  return virtual_key != 0 ? virtual_key : UsVirtualKeyOf(scan_code);
}

uint8_t X11Keyboard::VirtualKeyOfKeycode(unsigned char keycode) {
  PcKey key = PcKeyOfEvdev(static_cast<uint16_t>(keycode - kX11KeycodeOffset));
  // A fixed meaning goes before the layout: keycode 113 is evdev 105, Left, and gives 0x25. Its
  // scan code 0x4B alone would be looked up as the pad key.
  if (key.virtual_key != 0) return key.virtual_key;
  if (key.scan_code == 0) return 0;
  return VirtualKeyOf(key.scan_code);
}

void X11Keyboard::FakeKey(unsigned char keycode, bool press) {
  const LockKey lock =
      layout_ != nullptr ? layout_->LockOf(keycode) : LockKey::kNone;
  LockPress* lock_press =
      lock != LockKey::kNone ? &lock_press_[LightIndex(lock)] : nullptr;
  bool was_on = false;
  // Has to be read before the event is sent and lock_press is overwritten, because LightOn answers
  // from both the indicators and that record.
  if (lock_press != nullptr && press && !held_[keycode]) was_on = LightOn(lock);
  Display* d = x_.display();
  XTestFakeKeyEvent(d, keycode, press ? True : False, CurrentTime);
  held_[keycode] = press;
  if (press) pressed_ever_[keycode] = true;
  // Cleared for releases too: faking the release of a key the user holds makes the server see it
  // as up.
  foreign_held_[keycode] = false;
  if (lock_press != nullptr) {
    if (press) {
      *lock_press = {true, was_on};
      // A keymap whose Scroll Lock key locks nothing: the light follows
      // the key all the same, as on a PC.
      if (lock == LockKey::kScroll && layout_->scroll_lock_mask() == 0) {
        XkbSetNamedIndicator(d, x_.Intern(kIndicatorNames[2]), True, !was_on,
                             False, nullptr);
      }
    } else {
      lock_press->held = false;
    }
  }
  // The key may change modifiers, locks or the group, and what came of it is known only from the
  // server. The next LightOn or EnsureLayout outside an event settles first.
  if (layout_ != nullptr && layout_->ChangesState(keycode)) unsure_ = true;
  XFlush(d);
}

void X11Keyboard::SendKeyEvent(const KeyEvent& event) {
  BeginCommandIfNew();
  EnsureLayout();
  uint8_t meaning = event.virtual_key;
  // After ScanCodeOf(0x65) has answered s, a plain event with scan code s is taken as pad 5, even
  // if its own virtual key says otherwise. An extended event keeps its own meaning.
  if (!event.extended && event.scan_code == asked_scan_ &&
      IsPadDigit(asked_virtual_key_)) {
    meaning = asked_virtual_key_;
  }
  uint16_t evdev = EvdevCodeOf(meaning, event.scan_code, event.extended);
  int code = evdev + kX11KeycodeOffset;
  if (evdev == 0 || code > kLastKeycode) return;
  // While a capture runs, the key comes back to it through the grab and
  // is recorded there.
  const KeyLights before = hook_ == nullptr ? View() : KeyLights{};
  if (hook_ == nullptr) RecordKey(KeyEventForTrace(event));
  auto keycode = static_cast<unsigned char>(code);
  // Only the press decides which character is typed, so a release needs no particular Num Lock or
  // Shift state.
  if (!event.release && IsPadDigit(meaning)) {
    PressPadDigit(keycode);
  } else {
    FakeKey(keycode, !event.release);
  }
  if (hook_ == nullptr) RecordLightsIfChanged(before);
}

// The pad's keys type their digits on the level their key type gives to
// Num Lock (and, on some keymaps, to Shift instead): the press is made in
// the first state that reaches the digit, Num Lock put back right after.
void X11Keyboard::PressPadDigit(unsigned char keycode) {
  const unsigned int num_mask = layout_->num_lock_mask();
  const bool num = LightOn(LockKey::kNum);
  const bool shift = HeldWithMask(ShiftMask);
  auto is_digit = [&](bool with_num, bool with_shift) {
    unsigned long sym = layout_->KeysymAt(
        keycode, (with_num ? num_mask : 0) | (with_shift ? ShiftMask : 0));
    return (sym >= XK_KP_0 && sym <= XK_KP_9) || sym == XK_KP_Decimal ||
           sym == XK_KP_Separator;
  };
  struct State {
    bool num, shift;
  };
  std::optional<State> state;
  // The states are tried from the current one on. With Num Lock off and Shift up, a common keymap
  // gives XK_KP_End for the first and XK_KP_1 for the second, so Num Lock goes on for the press
  // and Shift is left alone.
  for (State candidate : {State{num, shift}, State{true, false},
                          State{num, !shift}, State{true, true}}) {
    // Left out are states that cannot be reached: Num Lock without a modifier, or Shift down when
    // the layout has no key for it.
    if ((candidate.num && num_mask == 0) ||
        (candidate.shift && !shift && layout_->shift_keycode() == 0)) {
      continue;
    }
    if (is_digit(candidate.num, candidate.shift)) {
      state = candidate;
      break;
    }
  }
  // When no state yields a digit, the key is pressed as things stand.
  if (!state) state = State{num, shift};
  Display* d = x_.display();
  std::vector<unsigned char> shifts;
  if (state->shift != shift) {
    const unsigned char* modmap = layout_->desc()->map->modmap;
    // The loop runs only when Shift is down and has to go up. It collects the Shift keys we hold,
    // so that the same ones are pressed again afterwards; in the opposite case the layout's Shift
    // key alone is used.
    for (int code = kFirstKeycode; code <= kLastKeycode && shift; ++code) {
      if (held_[code] && (modmap[code] & ShiftMask)) {
        shifts.push_back(static_cast<unsigned char>(code));
      }
    }
    if (!shift) shifts.push_back(layout_->shift_keycode());
  }
  for (unsigned char s : shifts) FakeKey(s, !shift);
  if (state->num != num) {
    XkbLockModifiers(d, XkbUseCoreKbd, num_mask, state->num ? num_mask : 0);
  }
  // Only the press falls within the changed state. The key stays down until its own release event
  // comes.
  FakeKey(keycode, true);
  if (state->num != num) {
    XkbLockModifiers(d, XkbUseCoreKbd, num_mask, num ? num_mask : 0);
    XFlush(d);
    // The light is as it was; what was told in between does not count.
    confirmed_serial_ = NextRequest(d) - 1;
  }
  for (unsigned char s : shifts) FakeKey(s, shift);
}

KeyStateArray X11Keyboard::GetKeyboardState() {
  BeginCommandIfNew();
  EnsureLayout();
  KeyStateArray state{};
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    if (!held_[code] && !foreign_held_[code]) continue;
    uint8_t virtual_key = VirtualKeyOfKeycode(static_cast<unsigned char>(code));
    if (virtual_key == 0) continue;
    // Several keycodes can share a virtual key, as the two Shift keys do, so the bit is added and
    // a key that is up clears nothing.
    state[virtual_key] |= kKeyDown;
    if (uint8_t side = SideKey(virtual_key, code); side != 0) {
      state[side] |= kKeyDown;
    }
  }
  for (uint8_t light : {vk::kCapital, vk::kNumLock, vk::kScroll}) {
    if (LightOn(LightOfVirtualKey(light))) state[light] |= kKeyToggled;
  }
  if (handling_event_) {
    // By now the sender may have let go of Shift or Ctrl already.
    struct Held {
      unsigned int mask;
      uint8_t key, left, right;
    };
    for (Held held : {Held{ShiftMask, vk::kShift, 0xA0, 0xA1},
                      Held{ControlMask, vk::kControl, 0xA2, 0xA3}}) {
      // Inside a hook, the modifiers the event carried replace what the keys say now, in both
      // directions.
      if (event_modifiers_ & held.mask) {
        // The event does not tell which side was held, so the left is assumed when neither is down
        // any more. This must be tested before the next line sets the common key.
        if (!(state[held.key] & kKeyDown)) state[held.left] |= kKeyDown;
        state[held.key] |= kKeyDown;
      } else {
        for (uint8_t key : {held.key, held.left, held.right}) {
          state[key] &= static_cast<uint8_t>(~kKeyDown);
        }
      }
    }
  }
  return state;
}

void X11Keyboard::SetKeyboardState(const KeyStateArray& state) {
  BeginCommandIfNew();
  EnsureLayout();
  const KeyLights before = View();
  // Only part of the array is applied: modifiers it shows as up are released and the three locks
  // follow their toggle bits. No key is pressed, and other keys stay as they are.
  ReleaseModifiersExcept(state);
  for (uint8_t light : {vk::kCapital, vk::kNumLock, vk::kScroll}) {
    SetLock(LightOfVirtualKey(light), (state[light] & kKeyToggled) != 0);
  }
  RecordLightsIfChanged(before);
}

void X11Keyboard::ReleaseModifiersExcept(const KeyStateArray& state) {
  if (layout_ == nullptr) return;
  for (int code = kFirstKeycode; code <= kLastKeycode; ++code) {
    if (!held_[code] && !foreign_held_[code]) continue;
    auto keycode = static_cast<unsigned char>(code);
    uint8_t virtual_key = VirtualKeyOfKeycode(keycode);
    // The key that reaches the third level is named by its keycode, since its virtual key need not
    // be one of the usual modifiers.
    bool modifier =
        IsModifierKey(virtual_key) || (layout_->level3_keycode() != 0 &&
                                       keycode == layout_->level3_keycode());
    if (modifier && !(state[virtual_key] & kKeyDown)) FakeKey(keycode, false);
  }
}

bool X11Keyboard::EnableHardwareInput(bool enable) {
  // The light commands begin so.
  if (!enable) BeginCommand();
  bool previous = input_enabled_;
  input_enabled_ = enable;
  // Only a change is recorded: enabling input that is already enabled returns true and leaves no
  // trace entry.
  if (enable != previous) {
    Record(kKeyboardFamily, HardwareInputForTrace(enable));
  }
  return previous;
}

}  // namespace brisquel
