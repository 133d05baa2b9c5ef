/*
 * Reads and writes script variables by type code and index: the type picks one of eight tables and
 * Slot turns the index into a pointer, or null when it is out of range. A null pointer makes a
 * read give 0 and a write do nothing. String slots hold atoms, and a filled slot owns one
 * reference in the shared atom table. StoreStringResult gets a new reference for a text and hands
 * it to StoreAtom, which settles who releases what.
 */
#include "interp/variable_store.h"

#include "interp/statement.h"

namespace brisquel {

namespace {

// Indexes arrive already reduced by the parser; the guard keeps a stray value
// from reaching past a table.
template <typename T, size_t N>
T* Slot(std::array<T, N>& table, uint16_t index) {
  return index < N ? &table[index] : nullptr;
}
template <typename T, size_t N>
const T* Slot(const std::array<T, N>& table, uint16_t index) {
  return index < N ? &table[index] : nullptr;
}

}  // namespace

// Atoms still held by the string slots would be forgotten here without being deleted, so
// ReleaseStrings has to come first.
void VariableStore::ClearVariables() {
  integers_.fill(0);
  longs_.fill(0);
  strings_.fill(0);
  handles_.fill(0);
  integer_array_.fill(0);
  long_array_.fill(0);
  string_array_.fill(0);
  handle_array_.fill(0);
}

void VariableStore::ReleaseStrings() {
  for (Atom& atom : string_array_) {
    if (atom != 0) atoms_.Delete(atom);
    // Zeroing the slot along with the delete keeps a second call from giving up the same reference
    // twice.
    atom = 0;
  }
  for (Atom& atom : strings_) {
    if (atom != 0) atoms_.Delete(atom);
    atom = 0;
  }
}

int32_t VariableStore::ReadNumber(uint16_t type, uint16_t index) const {
  const int16_t* small = nullptr;
  const int32_t* large = nullptr;
  switch (type) {
    case var_type::kInteger: small = Slot(integers_, index); break;
    case var_type::kIntegerElement: small = Slot(integer_array_, index); break;
    case var_type::kLong: large = Slot(longs_, index); break;
    case var_type::kLongElement: large = Slot(long_array_, index); break;
    default: break;
  }
  if (small) return *small;
  if (large) return *large;
  return 0;
}

void VariableStore::WriteNumber(uint16_t type, uint16_t index, int32_t value) {
  int16_t* small = nullptr;
  int32_t* large = nullptr;
  switch (type) {
    case var_type::kInteger: small = Slot(integers_, index); break;
    case var_type::kIntegerElement: small = Slot(integer_array_, index); break;
    case var_type::kLong: large = Slot(longs_, index); break;
    case var_type::kLongElement: large = Slot(long_array_, index); break;
    default: break;
  }
  // Only the low 16 bits are kept: 40000 is stored as -25536, and 65536 as 0.
  if (small) *small = static_cast<int16_t>(static_cast<uint16_t>(value));
  if (large) *large = value;
}

uint16_t VariableStore::ReadHandle(uint16_t type, uint16_t index) const {
  const uint16_t* slot = nullptr;
  if (type == var_type::kHandle) slot = Slot(handles_, index);
  if (type == var_type::kHandleElement) slot = Slot(handle_array_, index);
  return slot ? *slot : 0;
}

void VariableStore::WriteHandle(uint16_t type, uint16_t index,
                                uint16_t handle) {
  uint16_t* slot = nullptr;
  if (type == var_type::kHandle) slot = Slot(handles_, index);
  if (type == var_type::kHandleElement) slot = Slot(handle_array_, index);
  if (slot) *slot = handle;
}

Atom VariableStore::ReadAtom(uint16_t type, uint16_t index) const {
  const Atom* slot = nullptr;
  if (type == var_type::kString) slot = Slot(strings_, index);
  if (type == var_type::kStringElement) slot = Slot(string_array_, index);
  return slot ? *slot : 0;
}

std::string_view VariableStore::ReadString(uint16_t type,
                                           uint16_t index) const {
  return atoms_.Name(ReadAtom(type, index));
}

void VariableStore::StoreAtom(uint16_t type, uint16_t index, Atom atom) {
  Atom* slot = nullptr;
  if (type == var_type::kString) slot = Slot(strings_, index);
  if (type == var_type::kStringElement) slot = Slot(string_array_, index);
  // The caller has already given its reference away, so with no slot to hold it the atom must be
  // deleted here or it would stay in the table.
  if (!slot) {
    atoms_.Delete(atom);
    return;
  }
  // Storing the atom the slot already holds works too: the slot's old reference goes and the one
  // handed in takes its place.
  atoms_.Delete(*slot);
  *slot = atom;
}

ResultCode VariableStore::StoreStringResult(uint16_t type, uint16_t index,
                                            std::string_view text) {
  // The text is added before the slot is touched, so a failed add leaves the old value. Atom 0 is
  // a failure only for a non-empty text.
  Atom atom = atoms_.Add(text);
  if (atom == 0 && !text.empty()) return kOutOfMemory;
  StoreAtom(type, index, atom);
  return kSuccess;
}

}  // namespace brisquel
