#include "interp/atom_table.h"

#include <cstdint>

#include "interp/statement.h"

namespace brisquel {

namespace {

// FNV-1a, with the bits mixed at the end so that the low ones the index
// uses depend on every byte. Texts are short: this beats a general hash.
size_t HashOf(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return static_cast<size_t>(hash);
}

}  // namespace

AtomTable::AtomTable(size_t capacity) : capacity_(capacity) {
  if (capacity_ > 0xFFFF) capacity_ = 0xFFFF;
  // At most half full, so that probes stay short.
  size_t slots = 16;
  while (slots < 2 * capacity_) slots *= 2;
  slots_.assign(slots, 0);
  idle_.assign(capacity_ == 0 ? 1 : capacity_, 0);
}

size_t AtomTable::FindSlot(std::string_view text, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Atom atom = slots_[slot];
    if (atom == 0) return slot;
    const Entry& entry = entries_[atom - 1];
    if (entry.hash == hash && entry.text == text) return slot;
  }
}

// Moves later members of the probe run back into the gap, so that every
// atom stays reachable from its home slot without markers for the removed.
void AtomTable::Unindex(size_t slot) {
  const size_t mask = slots_.size() - 1;
  slots_[slot] = 0;
  for (size_t next = (slot + 1) & mask; slots_[next] != 0;
       next = (next + 1) & mask) {
    const size_t home = entries_[slots_[next] - 1].hash & mask;
    // The entry may move into the gap unless its home lies after the gap,
    // up to and including where it stands (cyclically).
    const bool stays = slot <= next ? (slot < home && home <= next)
                                    : (slot < home || home <= next);
    if (stays) continue;
    slots_[slot] = slots_[next];
    slots_[next] = 0;
    slot = next;
  }
}

Atom AtomTable::Revive(Atom atom) {
  Entry& entry = entries_[atom - 1];
  if (entry.references++ == 0) ++live_;
  return atom;
}

Atom AtomTable::ReclaimIdle() {
  while (idle_count_ > 0) {
    const Atom atom = idle_[idle_first_];
    idle_first_ = (idle_first_ + 1) % idle_.size();
    --idle_count_;
    Entry& entry = entries_[atom - 1];
    entry.listed_idle = false;
    // Entries used again since they were listed stay where they are.
    if (entry.references != 0) continue;
    Unindex(FindSlot(entry.text, entry.hash));
    entry.text.clear();  // keeps its buffer for the next text
    return atom;
  }
  return 0;
}

Atom AtomTable::Add(std::string_view text) {
  if (text.empty() || text.size() > kMaxTextBytes) return 0;
  const size_t hash = HashOf(text);
  size_t slot = FindSlot(text, hash);
  if (slots_[slot] != 0) return Revive(slots_[slot]);
  Atom atom = ReclaimIdle();
  if (atom != 0) {
    // Taking an entry out of the index may have moved the free slot.
    slot = FindSlot(text, hash);
  } else if (entries_.size() < capacity_) {
    entries_.emplace_back();
    atom = static_cast<Atom>(entries_.size());
  } else {
    return 0;
  }
  Entry& entry = entries_[atom - 1];
  entry.text.assign(text);
  entry.references = 1;
  entry.hash = hash;
  slots_[slot] = atom;
  ++live_;
  return atom;
}

Atom AtomTable::Add(std::string_view text, Atom* hint) {
  if (*hint != 0 && *hint <= entries_.size() &&
      entries_[*hint - 1].text == text && !text.empty()) {
    return Revive(*hint);
  }
  *hint = Add(text);
  return *hint;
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
  --live_;
  if (!entry.listed_idle) {
    entry.listed_idle = true;
    idle_[(idle_first_ + idle_count_) % idle_.size()] = atom;
    ++idle_count_;
  }
}

uint32_t AtomTable::References(Atom atom) const {
  if (atom == 0 || atom > entries_.size()) return 0;
  return entries_[atom - 1].references;
}

}  // namespace brisquel
