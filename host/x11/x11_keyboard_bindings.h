// The key codes without symbols that the X11 keyboard lends to characters
// no key types, and the choice of which code gets which character.
//
// A code keeps its character for the whole run, so a character typed again
// needs no keymap change. When a character needs a code, one change binds
// it together with as many of the characters the text brings next as there
// are codes to spare: free codes first, then the codes whose characters the
// text needs again latest or never. Codes typed since the last change are
// taken only when nothing else is left, since a client that lags behind
// could still read their keys with a keymap fetched after the next change.
//
// Plain data; the keyboard applies the plans to the server.
#ifndef BRISQUEL_HOST_X11_X11_KEYBOARD_BINDINGS_H_
#define BRISQUEL_HOST_X11_X11_KEYBOARD_BINDINGS_H_

#include <cstddef>
#include <span>
#include <vector>

namespace brisquel {

class X11KeyBindings {
 public:
  struct Slot {
    unsigned char keycode = 0;
    char32_t character = 0;  // 0: free
    // The number of the keymap change in force when the code was last
    // typed; -1 when it was not typed since it was bound.
    int last_use = -1;
  };
  struct Assignment {
    size_t slot;
    char32_t character;
    bool operator==(const Assignment&) const = default;
  };

  explicit X11KeyBindings(std::vector<unsigned char> keycodes);

  const std::vector<Slot>& slots() const { return slots_; }
  // The slot that holds `character`, null when none does.
  const Slot* Find(char32_t character) const;
  // `slot` was typed while keymap change `change` was in force.
  void Used(const Slot& slot, int change);
  // Empty when there is no code at all. Otherwise the first assignment is
  // `character`'s; the rest bind characters of `ahead` (what the text
  // brings after it) that no slot holds.
  std::vector<Assignment> Plan(char32_t character,
                               std::span<const char32_t> ahead,
                               int change) const;
  void Apply(const std::vector<Assignment>& plan);
  // The slot's code went back to no symbols (given back, or taken by a new
  // keymap).
  void Free(size_t slot) { slots_[slot] = {slots_[slot].keycode, 0, -1}; }

 private:
  std::vector<Slot> slots_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_X11_KEYBOARD_BINDINGS_H_
