#include "interp/atom_table.h"

#include "interp/statement.h"

namespace brisquel {

AtomTable::AtomTable(size_t capacity) : capacity_(capacity) {
  if (capacity_ > 0xFFFF) capacity_ = 0xFFFF;
}

Atom AtomTable::Add(std::string_view text) {
  if (text.empty() || text.size() > kMaxTextBytes) return 0;
  std::string key(text);
  if (auto it = by_text_.find(key); it != by_text_.end()) {
    ++entries_[it->second - 1].references;
    return it->second;
  }
  Atom atom;
  if (!free_.empty()) {
    atom = free_.back();
    free_.pop_back();
  } else if (entries_.size() < capacity_) {
    entries_.emplace_back();
    atom = static_cast<Atom>(entries_.size());
  } else {
    return 0;
  }
  Entry& entry = entries_[atom - 1];
  entry.text = key;
  entry.references = 1;
  by_text_.emplace(std::move(key), atom);
  return atom;
}

std::string_view AtomTable::Name(Atom atom) const {
  if (atom == 0 || atom > entries_.size()) return {};
  const Entry& entry = entries_[atom - 1];
  if (entry.references == 0) return {};
  return entry.text;
}

void AtomTable::Delete(Atom atom) {
  if (atom == 0 || atom > entries_.size()) return;
  Entry& entry = entries_[atom - 1];
  if (entry.references == 0) return;
  if (--entry.references > 0) return;
  by_text_.erase(entry.text);
  entry.text.clear();
  free_.push_back(atom);
}

uint32_t AtomTable::References(Atom atom) const {
  if (atom == 0 || atom > entries_.size()) return 0;
  return entries_[atom - 1].references;
}

}  // namespace brisquel
