// Interned texts with reference counts under 16-bit atoms. Atom 0 is the
// empty text. Every string variable and every String or BareWord argument of
// a Statement owns one reference.
#ifndef BRISQUEL_INTERP_ATOM_TABLE_H_
#define BRISQUEL_INTERP_ATOM_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

using Atom = uint16_t;

// Texts are found through an open-addressing index over the entries, and a
// freed entry keeps its buffer for the next text, so adding and deleting
// texts of a size seen before allocates nothing.
class AtomTable {
 public:
  // Room for this many distinct texts at once; further adds fail with 0.
  static constexpr size_t kDefaultCapacity = 16384;

  explicit AtomTable(size_t capacity = kDefaultCapacity);

  // Returns the text's atom with one more reference, or 0 for the empty
  // text, a text over 255 bytes, or a full table.
  Atom Add(std::string_view text);
  // Exactly the text stored under the atom; empty for 0 or an unknown atom.
  std::string_view Name(Atom atom) const;
  // Drops one reference; the text goes with its last one. 0 is ignored.
  void Delete(Atom atom);

  size_t size() const { return live_; }
  uint32_t References(Atom atom) const;

 private:
  struct Entry {
    std::string text;
    uint32_t references = 0;
    size_t hash = 0;
  };
  // The index slot that holds `text`'s atom, or the empty slot where it
  // would go.
  size_t FindSlot(std::string_view text, size_t hash) const;
  void Unindex(size_t slot);

  size_t capacity_;
  std::vector<Entry> entries_;  // index = atom - 1
  std::vector<Atom> free_;
  std::vector<Atom> slots_;  // 0 = empty; a power of two, at least twice the capacity
  size_t live_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_ATOM_TABLE_H_
