// The key codes without symbols that the X11 keyboard lends to characters
// no key types, and the choice of which code gets which character.
//
// Each code has a few levels (plain, Shift, AltGr, both), so a slot is a
// code and a level. A slot keeps its character for the whole run, so a
// character typed again needs no keymap change. Binding a free slot changes
// nothing a key already typed depends on. Only when every slot is taken is
// one given to another character, and then a client that still has keys of
// the old character to read could read them with the new keymap: the
// keyboard waits for that client first (see X11Keyboard::Bind).
//
// When a character needs a slot, one change binds it together with as many
// of the characters the text brings next as there are slots to spare: free
// slots first (the lowest level first), then those whose characters the
// text needs again latest or never, preferring slots not typed since the
// change before the last one.
//
// Plain data; the keyboard applies the plans to the server.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_BINDINGS_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_BINDINGS_H_

#include <chrono>
#include <cstddef>
#include <span>
#include <vector>

namespace brisquel {

class X11KeyBindings {
 public:
  using Clock = std::chrono::steady_clock;

  struct Slot {
    unsigned char keycode = 0;
    int level = 0;
    char32_t character = 0;  // 0: free
    // The number of the keymap change in force when the slot was last
    // typed, and when; -1 when it was not typed since it was bound.
    int last_use = -1;
    Clock::time_point last_typed{};
  };
  struct Assignment {
    size_t slot;
    char32_t character;
    bool operator==(const Assignment&) const = default;
  };

  X11KeyBindings() = default;
  // `levels` slots on each code, in the order given.
  X11KeyBindings(const std::vector<unsigned char>& keycodes, int levels);

  const std::vector<Slot>& slots() const { return slots_; }
  int levels() const { return levels_; }
  // The slot that holds `character`, null when none does.
  const Slot* Find(char32_t character) const;
  // `slot` was typed while keymap change `change` was in force.
  void Used(const Slot& slot, int change, Clock::time_point when);
  // Empty when there is no slot at all. Otherwise the first assignment is
  // `character`'s; the rest bind characters of `ahead` (what the text
  // brings after it) that no slot holds.
  std::vector<Assignment> Plan(char32_t character,
                               std::span<const char32_t> ahead,
                               int change) const;
  void Apply(const std::vector<Assignment>& plan);
  // The slot goes back to no character.
  void Free(size_t slot);
  // The characters of the slots on `keycode`, by level (0 for none).
  std::vector<char32_t> CharactersOf(unsigned char keycode) const;

 private:
  std::vector<Slot> slots_;
  int levels_ = 1;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_BINDINGS_H_
