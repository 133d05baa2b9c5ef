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

// Texts are found through an open-addressing index over the entries. A text
// whose last reference goes stays in its entry, idle, until a new text takes
// the entry (the one idle longest first), so that a text used over and over
// (a script line's words) is found again as it is, and the table grows only
// with the texts alive at once. An entry keeps its buffer for the next text,
// so adding and deleting texts of a size seen before allocates nothing.
class AtomTable {
 public:
  // Room for this many distinct texts at once; further adds fail with 0.
  static constexpr size_t kDefaultCapacity = 16384;

  explicit AtomTable(size_t capacity = kDefaultCapacity);

  // Returns the text's atom with one more reference, or 0 for the empty
  // text, a text over 255 bytes, or a full table.
  Atom Add(std::string_view text);
  // The same, trying `*hint` first (an atom this text had before) and
  // leaving the atom there for the next time.
  Atom Add(std::string_view text, Atom* hint);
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
    bool listed_idle = false;
  };
  // The index slot that holds `text`'s atom, or the empty slot where it
  // would go.
  size_t FindSlot(std::string_view text, size_t hash) const;
  void Unindex(size_t slot);
  // An idle entry taken out of the index for a new text; 0 when none.
  Atom ReclaimIdle();
  Atom Revive(Atom atom);

  size_t capacity_;
  std::vector<Entry> entries_;  // index = atom - 1; every one indexed
  // Entries that lost their last reference, oldest first: a ring of room
  // for every entry, as none is in it twice.
  std::vector<Atom> idle_;
  size_t idle_first_ = 0;
  size_t idle_count_ = 0;
  std::vector<Atom>
      slots_;  // 0 = empty; a power of two, at least twice the capacity
  size_t live_ = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_ATOM_TABLE_H_
