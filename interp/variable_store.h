// The script's variables: 26 scalars and one 1000-element array for each of
// the four types. Texts live in the AtomTable; a string slot holds an atom.
#ifndef BRISQUEL_INTERP_VARIABLE_STORE_H_
#define BRISQUEL_INTERP_VARIABLE_STORE_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "interp/atom_table.h"
#include "interp/result_code.h"

namespace brisquel {

inline constexpr int kScalarCount = 26;
inline constexpr int kArraySize = 1000;

class VariableStore {
 public:
  explicit VariableStore(AtomTable& atoms) : atoms_(atoms) {}

  // Zeroes every slot without releasing anything (job end released the texts).
  void ClearVariables();
  // Releases the atoms held by the string variables and the string array.
  void ReleaseStrings();

  // Numeric reads and writes by VariableType (1, 4, 16385, 16388). An integer
  // slot reads as signed 16-bit and takes the low 16 bits of a write. Other
  // types read 0 and ignore writes.
  int32_t ReadNumber(uint16_t type, uint16_t index) const;
  void WriteNumber(uint16_t type, uint16_t index, int32_t value);
  // The same for a scalar whose type the caller knows. REQUIRES: index < 26.
  int32_t ReadInteger(uint16_t index) const { return integers_[index]; }
  int32_t ReadLong(uint16_t index) const { return longs_[index]; }

  // Handles (types 3 and 16387).
  uint16_t ReadHandle(uint16_t type, uint16_t index) const;
  void WriteHandle(uint16_t type, uint16_t index, uint16_t handle);

  // Strings (types 2 and 16386); other types read as the empty text.
  Atom ReadAtom(uint16_t type, uint16_t index) const;
  std::string_view ReadString(uint16_t type, uint16_t index) const;
  // Takes over one reference to `atom` and releases the slot's old atom.
  void StoreAtom(uint16_t type, uint16_t index, Atom atom);

  // How a command returns a text into a string variable or element: 517 when
  // a non-empty text cannot be stored (the variable keeps its value), else
  // 384. Types other than 2 and 16386 store nothing.
  ResultCode StoreStringResult(uint16_t type, uint16_t index,
                               std::string_view text);

  // Every slot alike, texts compared by atom: for two stores whose atom
  // tables went through the same adds and deletes.
  bool SameSlotsAs(const VariableStore& other) const {
    return integers_ == other.integers_ && longs_ == other.longs_ &&
           strings_ == other.strings_ && handles_ == other.handles_ &&
           integer_array_ == other.integer_array_ &&
           long_array_ == other.long_array_ &&
           string_array_ == other.string_array_ &&
           handle_array_ == other.handle_array_;
  }

 private:
  AtomTable& atoms_;
  std::array<int16_t, kScalarCount> integers_{};
  std::array<int32_t, kScalarCount> longs_{};
  std::array<Atom, kScalarCount> strings_{};
  std::array<uint16_t, kScalarCount> handles_{};
  std::array<int16_t, kArraySize> integer_array_{};
  std::array<int32_t, kArraySize> long_array_{};
  std::array<Atom, kArraySize> string_array_{};
  std::array<uint16_t, kArraySize> handle_array_{};
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_VARIABLE_STORE_H_
