// Characters typed through the keymap's own keys (AltGr levels included)
// or, when no key types them, through key codes without symbols lent to
// them for the rest of the run.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <thread>

#include "host/sim/sim_trace_input.h"
#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_keyboard_watch.h"
#include "interp/utf8_codec.h"

namespace brisquel {
namespace {

using Clock = std::chrono::steady_clock;
using KeycodeSymbols = std::vector<std::pair<unsigned char, unsigned long>>;

// A client fetches a new keymap in one burst of requests.
constexpr auto kFetchQuiet = std::chrono::milliseconds(3);
// A client that has not fetched the keymap by then is not waited for again.
constexpr auto kFetchLimit = std::chrono::seconds(1);
// Without a view of the clients' requests, only time bounds how far behind
// the receiving client may be.
constexpr auto kUnwatchedSettle = std::chrono::milliseconds(100);

bool IsEnterable(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
    return false;
  }
  return character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF);
}

// Whether every symbol of `keycode` is `keysym`.
bool KeyHolds(XkbDescPtr desc, unsigned char keycode, unsigned long keysym) {
  const int count = XkbKeyNumSyms(desc, keycode);
  const KeySym* syms = XkbKeySymsPtr(desc, keycode);
  if (count == 0) return false;
  for (int i = 0; i < count; ++i) {
    if (syms[i] != keysym) return false;
  }
  return true;
}

}  // namespace

std::vector<unsigned char> X11Keyboard::LentKeycodes() const {
  std::vector<unsigned char> codes;
  for (const X11KeyBindings::Slot& slot : bindings_.slots()) {
    if (slot.character != 0) codes.push_back(slot.keycode);
  }
  return codes;
}

void X11Keyboard::PrepareToType(std::string_view key_text) {
  BeginCommand();
  EnsureLayout();
  upcoming_.clear();
  if (layout_ == nullptr) return;
  for (size_t pos = 0; pos < key_text.size();) {
    DecodedChar decoded = DecodeUtf8(key_text, pos);
    pos += std::max<size_t>(decoded.length, 1);
    if (IsEnterable(decoded.code_point) && !layout_->Find(decoded.code_point)) {
      upcoming_.push_back(decoded.code_point);
    }
  }
}

bool X11Keyboard::TypeCharacter(char32_t character) {
  if (!IsEnterable(character)) return false;
  BeginCommandIfNew();
  EnsureLayout();
  auto next = std::find(upcoming_.begin(), upcoming_.end(), character);
  if (next != upcoming_.end()) upcoming_.erase(upcoming_.begin(), next + 1);
  if (!TypeFromKeymap(character) && !TypeBound(character)) return false;
  RecordKey(UnicodeEntryForTrace(character));
  return true;
}

// Only while no Shift, Caps Lock or AltGr is in effect, which would change
// the level the key types; a bound key code has one level and needs none.
bool X11Keyboard::TypeFromKeymap(char32_t character) {
  if (layout_ == nullptr) return false;
  const unsigned int level3_mask = layout_->level3_mask();
  if (LightOn(LockKey::kCaps) || HeldWithMask(ShiftMask | level3_mask)) {
    return false;
  }
  std::optional<X11KeyboardLayout::KeyChoice> choice = layout_->Find(character);
  if (!choice) return false;
  const bool shift = choice->mods & ShiftMask;
  const bool level3 = level3_mask != 0 && (choice->mods & level3_mask);
  const unsigned char shift_key = layout_->shift_keycode();
  const unsigned char level3_key = layout_->level3_keycode();
  if ((shift && shift_key == 0) || (level3 && level3_key == 0)) return false;
  if (level3) FakeKey(level3_key, true);
  if (shift) FakeKey(shift_key, true);
  FakeKey(choice->keycode, true);
  FakeKey(choice->keycode, false);
  if (shift) FakeKey(shift_key, false);
  if (level3) FakeKey(level3_key, false);
  return true;
}

bool X11Keyboard::TypeBound(char32_t character) {
  const X11KeyBindings::Slot* slot = bindings_.Find(character);
  if (slot == nullptr) slot = Bind(character);
  if (slot == nullptr) return false;
  FakeKey(slot->keycode, true);
  FakeKey(slot->keycode, false);
  bindings_.Used(*slot, change_number_);
  return true;
}

const X11KeyBindings::Slot* X11Keyboard::Bind(char32_t character) {
  if (layout_ == nullptr) return nullptr;
  std::vector<char32_t> ahead(upcoming_.begin(), upcoming_.end());
  std::vector<X11KeyBindings::Assignment> plan =
      bindings_.Plan(character, ahead, change_number_);
  if (plan.empty()) return nullptr;
  Display* d = x_.display();
  if (!watch_tried_) {
    watch_tried_ = true;
    watch_ = X11KeymapWatch::Start(d);
  }
  WaitForReceivers();
  std::vector<X11KeyboardRecord::Binding> noted;
  KeycodeSymbols symbols;
  for (const X11KeyBindings::Assignment& assignment : plan) {
    unsigned char keycode = bindings_.slots()[assignment.slot].keycode;
    unsigned long keysym = KeysymOfCharacter(assignment.character);
    noted.push_back({keycode, keysym});
    symbols.push_back({keycode, keysym});
  }
  // Noted before the change, so that a kill right after it leaves a note.
  record_.Add(noted);
  ChangeKeycodes(d, layout_->desc(), symbols, true);
  bindings_.Apply(plan);
  ++change_number_;
  change_receiver_ = ReceivingClient();
  if (watch_ != nullptr) watch_->ChangeSent(change_receiver_);
  change_unconfirmed_ = true;
  return bindings_.Find(character);
}

// One request for all of them: each client then fetches the keymap once.
// The request covers the range from the lowest to the highest code, so
// the keys in between go along unchanged.
void X11Keyboard::ChangeKeycodes(Display* display, XkbDescPtr desc,
                                 const KeycodeSymbols& symbols, bool own) {
  if (symbols.empty()) return;
  int low = 255, high = 0;
  XkbMapChangesRec ignored{};
  for (const auto& [keycode, keysym] : symbols) {
    int one_level[XkbNumKbdGroups] = {XkbOneLevelIndex};
    XkbChangeTypesOfKey(desc, keycode, keysym != NoSymbol ? 1 : 0,
                        XkbGroup1Mask, one_level, &ignored);
    if (keysym != NoSymbol) XkbResizeKeySyms(desc, keycode, 1)[0] = keysym;
    low = std::min<int>(low, keycode);
    high = std::max<int>(high, keycode);
  }
  XkbMapChangesRec changes{};
  changes.changed = XkbKeySymsMask;
  changes.first_key_sym = static_cast<KeyCode>(low);
  changes.num_key_syms = static_cast<unsigned char>(high - low + 1);
  if (own) own_change_serials_.insert(NextRequest(display));
  XkbChangeMap(display, desc, &changes);
  XFlush(display);
}

// The client that receives the keys: the focus window's, or, when the focus
// follows the pointer, the one of the window under it. 0 for none.
unsigned long X11Keyboard::ReceivingClient() {
  Display* d = x_.display();
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus == PointerRoot || focus == x_.root()) {
    Window root = None, child = None;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, x_.root(), &root, &child, &x, &y, &wx, &wy, &mask);
    focus = child;
  }
  if (focus == None) return 0;
  return watch_ != nullptr ? watch_->ClientOf(focus) : focus;
}

// The receiver of the keys typed since the last change has fetched its
// keymap, so none of them can be read with a later one.
void X11Keyboard::WaitForReceivers() {
  if (!change_unconfirmed_) return;
  change_unconfirmed_ = false;
  const unsigned long receiver = change_receiver_;
  if (receiver == 0) return;  // keys to nobody
  if (watch_ != nullptr) {
    if (receiver == watch_->own_client()) return;
    if (silent_clients_.count(receiver) == 0) {
      if (!watch_->WaitForFetch(kFetchQuiet, Clock::now() + kFetchLimit)) {
        silent_clients_.insert(receiver);
      }
      return;
    }
  }
  XSync(x_.display(), False);
  std::this_thread::sleep_for(kUnwatchedSettle);
}

void X11Keyboard::GiveBackAll() {
  KeycodeSymbols symbols;
  for (const X11KeyBindings::Slot& slot : bindings_.slots()) {
    if (slot.character != 0) symbols.push_back({slot.keycode, NoSymbol});
  }
  if (!symbols.empty() && layout_ != nullptr) {
    WaitForReceivers();
    ChangeKeycodes(x_.display(), layout_->desc(), symbols, true);
    XSync(x_.display(), False);
    for (size_t s = 0; s < bindings_.slots().size(); ++s) bindings_.Free(s);
  }
  record_.Clear();
}

// What runs that were killed left bound on this display, where the codes
// still hold what they bound.
void X11Keyboard::GiveBackLeftovers() {
  X11KeyboardRecord::TakeLeftovers(
      options_.record_directory, X11KeyboardRecord::DisplayKey(display_name_),
      [&](const std::vector<X11KeyboardRecord::Binding>& bindings) {
        KeycodeSymbols symbols;
        for (const X11KeyboardRecord::Binding& binding : bindings) {
          if (KeyHolds(layout_->desc(), binding.keycode, binding.keysym)) {
            symbols.push_back({binding.keycode, NoSymbol});
          }
        }
        ChangeKeycodes(x_.display(), layout_->desc(), symbols, true);
        XSync(x_.display(), False);
      });
}

// After the keymap was read (again): the codes without symbols, and those
// of ours that still hold their characters, are the ones to lend.
void X11Keyboard::ReconcileBindings() {
  XkbDescPtr desc = layout_->desc();
  std::vector<unsigned char> codes;
  std::vector<X11KeyBindings::Slot> kept;
  for (const X11KeyBindings::Slot& slot : bindings_.slots()) {
    if (slot.character != 0 &&
        KeyHolds(desc, slot.keycode, KeysymOfCharacter(slot.character))) {
      kept.push_back(slot);
      codes.push_back(slot.keycode);
    }
  }
  for (unsigned char code : layout_->KeycodesWithoutSymbols()) {
    if (options_.max_lent_codes != 0 && codes.size() >= options_.max_lent_codes)
      break;
    codes.push_back(code);
  }
  bindings_ = X11KeyBindings(codes);
  for (size_t s = 0; s < kept.size(); ++s) {
    bindings_.Apply({{s, kept[s].character}});
    if (kept[s].last_use >= 0) {
      bindings_.Used(bindings_.slots()[s], kept[s].last_use);
    }
  }
  layout_->Rebuild(group_, codes);
}

// Over a new connection, if the server still runs: keys we hold are let
// go and the codes we lent are given back.
void X11Keyboard::OnLostServer(const std::string& display_name) {
  Display* d = XOpenDisplay(display_name.c_str());
  if (d == nullptr) return;
  for (int code = X11KeyboardLayout::kFirstKeycode;
       code <= X11KeyboardLayout::kLastKeycode; ++code) {
    if (held_[code]) XTestFakeKeyEvent(d, code, False, CurrentTime);
  }
  if (std::unique_ptr<X11KeyboardLayout> now = X11KeyboardLayout::Read(d)) {
    KeycodeSymbols symbols;
    for (const X11KeyBindings::Slot& slot : bindings_.slots()) {
      if (slot.character != 0 &&
          KeyHolds(now->desc(), slot.keycode,
                   KeysymOfCharacter(slot.character))) {
        symbols.push_back({slot.keycode, NoSymbol});
      }
    }
    ChangeKeycodes(d, now->desc(), symbols, false);
  }
  XSync(d, False);
  XCloseDisplay(d);
  record_.Clear();
}

}  // namespace brisquel
