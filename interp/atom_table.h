// Interned texts with reference counts under 16-bit atoms. Atom 0 is the
// empty text. Every string variable and every String or BareWord argument of
// a Statement owns one reference.
#ifndef BRISQUEL_INTERP_ATOM_TABLE_H_
#define BRISQUEL_INTERP_ATOM_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brisquel {

using Atom = uint16_t;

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

  size_t size() const { return by_text_.size(); }
  uint32_t References(Atom atom) const;

 private:
  struct Entry {
    std::string text;
    uint32_t references = 0;
  };
  size_t capacity_;
  std::vector<Entry> entries_;  // index = atom - 1
  std::vector<Atom> free_;
  std::unordered_map<std::string, Atom> by_text_;
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_ATOM_TABLE_H_
