// Characters typed through the keymap's own keys (AltGr levels included)
// or, when no key types them, through key codes without symbols lent to
// them for the rest of the run.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "base/utf8_codec.h"
#include "host/input_records.h"
#include "host/x11/x11_key_codes.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_keyboard_watch.h"

namespace brisquel {
namespace {

using Clock = std::chrono::steady_clock;

// A client fetches a new keymap in one burst of requests, one for each
// notice of the change.
constexpr auto kFetchQuiet = std::chrono::milliseconds(10);
// A plain Xlib client takes a notice in when it reads from the server,
// which it does in every round trip, so it may fetch the sentinel's change
// while keys typed before it still wait in its queue; looking those keys
// up, it fetches again (terminals do at every key). Only once it has
// fetched nothing for this long has it read them all.
constexpr auto kTypedReadQuiet = std::chrono::milliseconds(100);
// A client that has not fetched the keymap by then is not waited for again.
constexpr auto kFetchLimit = std::chrono::seconds(1);
// Where the receiver cannot be watched, a slot typed this recently is not
// given to another character: a client that lags further behind than this
// could read the key with the new character.
constexpr auto kRecentlyTyped = std::chrono::milliseconds(100);

bool IsEnterable(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
    return false;
  }
  return character <= 0x10FFFF && !(character >= 0xD800 && character <= 0xDFFF);
}

// Whether `keycode` holds symbols and only ones of `ours`.
bool KeyHoldsOnly(XkbDescPtr desc, unsigned char keycode,
                  const std::set<unsigned long>& ours) {
  const int count = XkbKeyNumSyms(desc, keycode);
  const KeySym* syms = XkbKeySymsPtr(desc, keycode);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (syms[i] == NoSymbol) continue;
    if (ours.count(syms[i]) == 0) return false;
    any = true;
  }
  return any;
}

}  // namespace

std::vector<unsigned char> X11Keyboard::LentKeycodes() const {
  std::set<unsigned char> codes;
  for (const X11KeyBindings::Slot& slot : bindings_.slots()) {
    if (slot.character != 0) codes.insert(slot.keycode);
  }
  return {codes.begin(), codes.end()};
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
// the level the key types.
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

// The slot's level is chosen by Shift and AltGr alone: the ones held for
// the key text are let go for the key and taken again after it.
bool X11Keyboard::TypeBound(char32_t character) {
  const X11KeyBindings::Slot* slot = bindings_.Find(character);
  if (slot == nullptr) slot = Bind(character);
  if (slot == nullptr) return false;
  const unsigned int level3_mask = layout_->level3_mask();
  const unsigned char* modmap = layout_->desc()->map->modmap;
  std::vector<unsigned char> lifted;
  for (int code = X11KeyboardLayout::kFirstKeycode;
       code <= X11KeyboardLayout::kLastKeycode; ++code) {
    if (held_[code] && modmap != nullptr &&
        (modmap[code] & (ShiftMask | level3_mask))) {
      lifted.push_back(static_cast<unsigned char>(code));
    }
  }
  for (unsigned char code : lifted) FakeKey(code, false);
  const bool shift = slot->level & 1;
  const bool level3 = slot->level & 2;
  if (level3) FakeKey(layout_->level3_keycode(), true);
  if (shift) FakeKey(layout_->shift_keycode(), true);
  FakeKey(slot->keycode, true);
  FakeKey(slot->keycode, false);
  if (shift) FakeKey(layout_->shift_keycode(), false);
  if (level3) FakeKey(layout_->level3_keycode(), false);
  for (unsigned char code : lifted) FakeKey(code, true);
  bindings_.Used(*slot, change_number_, Clock::now());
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
  // A free slot changes no key typed so far; one taken from a character
  // that was typed may still have keys on their way.
  std::optional<Clock::time_point> typed;
  std::vector<X11KeyboardRecord::Binding> noted;
  std::vector<unsigned char> keycodes;
  for (const X11KeyBindings::Assignment& assignment : plan) {
    const X11KeyBindings::Slot& slot = bindings_.slots()[assignment.slot];
    if (slot.character != 0 && slot.last_use >= 0) {
      typed = std::max(typed.value_or(slot.last_typed), slot.last_typed);
    }
    noted.push_back({slot.keycode, KeysymOfCharacter(assignment.character)});
    keycodes.push_back(slot.keycode);
  }
  WaitForReceivers();
  if (typed) WaitUntilTypedKeysRead(*typed);
  // Noted before the change, so that a kill right after it leaves a note.
  record_.Add(noted);
  bindings_.Apply(plan);
  ChangeKeycodes(d, layout_->desc(), layout_->bind_type(), SymbolsOf(keycodes),
                 true);
  ++change_number_;
  change_receiver_ = ReceivingClient();
  if (watch_ != nullptr) watch_->ChangeSent(change_receiver_);
  change_unconfirmed_ = true;
  return bindings_.Find(character);
}

X11Keyboard::CodeSymbols X11Keyboard::SymbolsOf(
    const std::vector<unsigned char>& keycodes) const {
  CodeSymbols symbols;
  std::set<unsigned char> done;
  for (unsigned char keycode : keycodes) {
    if (!done.insert(keycode).second) continue;
    std::vector<unsigned long> syms;
    for (char32_t character : bindings_.CharactersOf(keycode)) {
      syms.push_back(character != 0 ? KeysymOfCharacter(character) : NoSymbol);
    }
    symbols.push_back({keycode, syms});
  }
  return symbols;
}

// One request for all of them: each client then fetches the keymap once.
// The request covers the range from the lowest to the highest code, so
// the keys in between go along unchanged.
void X11Keyboard::ChangeKeycodes(Display* display, XkbDescPtr desc, int type,
                                 const CodeSymbols& symbols, bool own) {
  if (symbols.empty()) return;
  int low = 255, high = 0;
  XkbMapChangesRec ignored{};
  for (const auto& [keycode, syms] : symbols) {
    const bool any = std::any_of(syms.begin(), syms.end(),
                                 [](unsigned long s) { return s != NoSymbol; });
    int types[XkbNumKbdGroups] = {type};
    XkbChangeTypesOfKey(desc, keycode, any ? 1 : 0, XkbGroup1Mask, types,
                        &ignored);
    if (any) {
      const int width = XkbKeyGroupsWidth(desc, keycode);
      KeySym* key_syms = XkbResizeKeySyms(desc, keycode, width);
      for (int level = 0; level < width; ++level) {
        key_syms[level] =
            static_cast<size_t>(level) < syms.size() ? syms[level] : NoSymbol;
      }
    }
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

// A client reads the keys in its queue with the newest keymap it has
// fetched. A plain Xlib client takes in a notice of a change, and fetches,
// whenever it reads from the server, which it does in a round trip or when
// its queue is empty; so it could fetch a change while keys typed before it
// still wait in its queue. That cannot happen while each change waits for
// the receiver to have fetched the one before: its own fetches are then the
// only round trips, and each burst of them marks the place in its queue
// where the notice of that change was. Every change therefore waits here.
void X11Keyboard::WaitForReceivers() {
  if (!change_unconfirmed_) return;
  change_unconfirmed_ = false;
  const unsigned long receiver = change_receiver_;
  if (receiver == 0 || watch_ == nullptr || receiver == watch_->own_client() ||
      silent_clients_.count(receiver)) {
    return;
  }
  if (!watch_->WaitForFetch(kFetchQuiet, Clock::now() + kFetchLimit)) {
    silent_clients_.insert(receiver);
  }
}

// Before a slot typed since the last change is given to another character:
// the receiver has read every key typed so far. A change of the sentinel
// alone, with a press of it behind it, comes after all of them; a client
// that fetched the keymap after it and has fetched nothing since for a
// while (see kTypedReadQuiet) has read the keys before.
void X11Keyboard::WaitUntilTypedKeysRead(Clock::time_point last_typed) {
  const unsigned long receiver = ReceivingClient();
  if (receiver == 0) return;  // keys to nobody
  if (watch_ != nullptr && receiver == watch_->own_client()) return;
  if (watch_ == nullptr || sentinel_ == 0 || silent_clients_.count(receiver)) {
    XSync(x_.display(), False);
    std::this_thread::sleep_until(last_typed + kRecentlyTyped);
    return;
  }
  Display* d = x_.display();
  sentinel_bound_ = !sentinel_bound_;
  if (sentinel_bound_) record_.Add({{sentinel_, XK_VoidSymbol}});
  const unsigned long sym = sentinel_bound_ ? XK_VoidSymbol : NoSymbol;
  ChangeKeycodes(d, layout_->desc(), layout_->bind_type(),
                 {{sentinel_, std::vector<unsigned long>(4, sym)}}, true);
  watch_->ChangeSent(receiver);
  // A key that types nothing.
  XTestFakeKeyEvent(d, sentinel_, True, CurrentTime);
  XTestFakeKeyEvent(d, sentinel_, False, CurrentTime);
  XFlush(d);
  if (!watch_->WaitForFetch(kTypedReadQuiet, Clock::now() + kFetchLimit)) {
    silent_clients_.insert(receiver);
  }
}

void X11Keyboard::GiveBackAll() {
  std::vector<unsigned char> keycodes = LentKeycodes();
  if (!keycodes.empty() && layout_ != nullptr) {
    std::optional<Clock::time_point> typed;
    for (size_t s = 0; s < bindings_.slots().size(); ++s) {
      const X11KeyBindings::Slot& slot = bindings_.slots()[s];
      if (slot.character != 0 && slot.last_use >= 0) {
        typed = std::max(typed.value_or(slot.last_typed), slot.last_typed);
      }
      bindings_.Free(s);
    }
    WaitForReceivers();
    if (typed) WaitUntilTypedKeysRead(*typed);
    if (sentinel_bound_) keycodes.push_back(sentinel_);
    sentinel_bound_ = false;
    ChangeKeycodes(x_.display(), layout_->desc(), layout_->bind_type(),
                   SymbolsOf(keycodes), true);
    XSync(x_.display(), False);
  }
  record_.Clear();
}

// What runs that were killed left bound on this display, where the codes
// hold nothing but what they bound.
void X11Keyboard::GiveBackLeftovers() {
  X11KeyboardRecord::TakeLeftovers(
      options_.record_directory, X11KeyboardRecord::DisplayKey(display_name_),
      [&](const std::vector<X11KeyboardRecord::Binding>& bindings) {
        std::map<unsigned char, std::set<unsigned long>> noted;
        for (const X11KeyboardRecord::Binding& binding : bindings) {
          noted[binding.keycode].insert(binding.keysym);
        }
        CodeSymbols symbols;
        for (const auto& [keycode, keysyms] : noted) {
          if (KeyHoldsOnly(layout_->desc(), keycode, keysyms)) {
            symbols.push_back({keycode, {}});
          }
        }
        ChangeKeycodes(x_.display(), layout_->desc(), layout_->bind_type(),
                       symbols, true);
        XSync(x_.display(), False);
      });
}

// After the keymap was read (again): the codes without symbols, and those
// of ours that hold nothing but characters we gave them, are the ones to
// lend.
void X11Keyboard::ReconcileBindings() {
  XkbDescPtr desc = layout_->desc();
  const int levels = layout_->bind_levels();
  std::vector<unsigned char> codes;
  std::vector<std::pair<unsigned char, std::vector<KeySym>>> kept;
  for (unsigned char code : LentKeycodes()) {
    std::set<unsigned long> ours;
    for (char32_t character : bindings_.CharactersOf(code)) {
      if (character != 0) ours.insert(KeysymOfCharacter(character));
    }
    if (!KeyHoldsOnly(desc, code, ours)) continue;
    const KeySym* syms = XkbKeySymsPtr(desc, code);
    kept.push_back({code, {syms, syms + XkbKeyNumSyms(desc, code)}});
    codes.push_back(code);
  }
  std::vector<unsigned char> free = layout_->KeycodesWithoutSymbols();
  if (sentinel_ != 0 && sentinel_bound_ &&
      KeyHoldsOnly(desc, sentinel_, {XK_VoidSymbol})) {
    free.push_back(sentinel_);
  } else {
    sentinel_bound_ = false;
  }
  // The highest free code is the sentinel, when there are two at least.
  std::sort(free.begin(), free.end());
  sentinel_ = free.size() >= 2 ? free.back() : 0;
  if (sentinel_ != 0) free.pop_back();
  for (unsigned char code : free) {
    if (options_.max_lent_codes != 0 &&
        codes.size() >= options_.max_lent_codes) {
      break;
    }
    codes.push_back(code);
  }
  X11KeyBindings rebuilt(codes, levels);
  for (size_t s = 0; s < rebuilt.slots().size(); ++s) {
    const X11KeyBindings::Slot& slot = rebuilt.slots()[s];
    for (const auto& [code, syms] : kept) {
      if (code != slot.keycode || slot.level >= static_cast<int>(syms.size()))
        continue;
      if (char32_t c = CharacterOfKeysym(syms[slot.level]); c != 0) {
        rebuilt.Apply({{s, c}});
        // Typed just now, as far as anyone can tell.
        rebuilt.Used(rebuilt.slots()[s], change_number_, Clock::now());
      }
    }
  }
  bindings_ = std::move(rebuilt);
  std::vector<unsigned char> left_out = codes;
  if (sentinel_ != 0) left_out.push_back(sentinel_);
  layout_->Rebuild(group_, left_out);
}

// Over a new connection, if the server still runs: keys we hold are let
// go and the codes we lent are given back.
void X11Keyboard::OnLostServer(const std::string& display_name) {
  Display* d = XOpenDisplay(display_name.c_str());
  if (d == nullptr) return;
  char down[32] = {};
  XQueryKeymap(d, down);
  for (int code = X11KeyboardLayout::kFirstKeycode;
       code <= X11KeyboardLayout::kLastKeycode; ++code) {
    const bool is_down = (down[code / 8] >> (code % 8)) & 1;
    if (held_[code] || (pressed_ever_[code] && is_down)) {
      XTestFakeKeyEvent(d, code, False, CurrentTime);
    }
  }
  if (std::unique_ptr<X11KeyboardLayout> now = X11KeyboardLayout::Read(d)) {
    CodeSymbols symbols;
    for (unsigned char keycode : LentKeycodes()) {
      std::set<unsigned long> ours;
      for (char32_t character : bindings_.CharactersOf(keycode)) {
        if (character != 0) ours.insert(KeysymOfCharacter(character));
      }
      if (KeyHoldsOnly(now->desc(), keycode, ours)) {
        symbols.push_back({keycode, {}});
      }
    }
    if (sentinel_bound_ &&
        KeyHoldsOnly(now->desc(), sentinel_, {XK_VoidSymbol})) {
      symbols.push_back({sentinel_, {}});
    }
    ChangeKeycodes(d, now->desc(), 0, symbols, false);
  }
  XSync(d, False);
  XCloseDisplay(d);
  record_.Clear();
}

}  // namespace brisquel
