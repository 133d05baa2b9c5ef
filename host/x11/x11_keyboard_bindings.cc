/*
 * Keeps a table of slots, one for each level of each key code, and ranks them to decide which ones
 * a new character and those after it take. Plan only reads the table; Apply carries its result
 * out, and Used then stamps the slots typed, which later plans rank them by. A plan names slots by
 * index, so it holds only for the table it was made from.
 */
#include "host/x11/x11_keyboard_bindings.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace brisquel {
namespace {

constexpr size_t kNever = std::numeric_limits<size_t>::max();

size_t NextUse(std::span<const char32_t> ahead, char32_t character) {
  auto found = std::find(ahead.begin(), ahead.end(), character);
  return found == ahead.end() ? kNever
                              : static_cast<size_t>(found - ahead.begin());
}

}  // namespace

X11KeyBindings::X11KeyBindings(const std::vector<unsigned char>& keycodes,
                               int levels)
    : levels_(levels) {
  for (unsigned char code : keycodes) {
    for (int level = 0; level < levels; ++level) {
      slots_.push_back({code, level});
    }
  }
}

// 0 must not be looked up: it would match the first free slot.
const X11KeyBindings::Slot* X11KeyBindings::Find(char32_t character) const {
  for (const Slot& slot : slots_) {
    if (slot.character == character) return &slot;
  }
  return nullptr;
}

// `slot` must be an element of slots_, not a copy, because its index comes from its address.
void X11KeyBindings::Used(const Slot& slot, int change,
                          Clock::time_point when) {
  Slot& used = slots_[static_cast<size_t>(&slot - slots_.data())];
  used.last_use = change;
  used.last_typed = when;
}

std::vector<X11KeyBindings::Assignment> X11KeyBindings::Plan(
    char32_t character, std::span<const char32_t> ahead, int change) const {
  // The characters to bind, each with where the text first needs it.
  std::vector<std::pair<char32_t, size_t>> wanted = {{character, 0}};
  for (size_t i = 0; i < ahead.size(); ++i) {
    char32_t next = ahead[i];
    bool listed = std::any_of(wanted.begin(), wanted.end(),
                              [&](const auto& w) { return w.first == next; });
    // Position 0 is `character` itself, so ahead[0] is first needed at 1.
    if (!listed && Find(next) == nullptr) wanted.push_back({next, i + 1});
  }
  std::vector<bool> taken(slots_.size(), false);
  std::vector<Assignment> plan;
  for (const auto& [want, first_use] : wanted) {
    // (kind, when needed again, how long untyped, lower level first)
    std::tuple<int, size_t, int, int> best_score{-1, 0, 0, 0};
    size_t best = slots_.size();
    for (size_t s = 0; s < slots_.size(); ++s) {
      if (taken[s]) continue;
      const Slot& slot = slots_[s];
      std::tuple<int, size_t, int, int> score;
      if (slot.character == 0 || slot.last_use < 0) {
        // Free, or bound and never typed: nothing depends on it.
        score = {slot.character == 0 ? 3 : 2, kNever, 0, -slot.level};
      } else {
        // With change 5, a last use of 3 gives 2, 4 gives 1 and 5 gives 0. A 0 also lowers the
        // kind, so such a slot loses to all others however late its character returns.
        int settled = slot.last_use < change - 1 ? 2
                      : slot.last_use < change   ? 1
                                                 : 0;
        score = {settled > 0 ? 1 : 0, NextUse(ahead, slot.character), settled,
                 -slot.level};
      }
      // On a tie the earlier slot stays, so codes are taken in the order given.
      if (score > best_score) {
        best_score = score;
        best = s;
      }
    }
    if (best == slots_.size()) break;
    // Giving away a character the text needs before this one gains nothing.
    const Slot& victim = slots_[best];
    // The first assignment is exempt, since `character` must get a slot. Stopping is enough: later
    // characters would meet the same best slot with a still later first use.
    if (!plan.empty() && victim.character != 0 &&
        NextUse(ahead, victim.character) < first_use) {
      break;
    }
    taken[best] = true;
    plan.push_back({best, want});
  }
  return plan;
}

void X11KeyBindings::Apply(const std::vector<Assignment>& plan) {
  for (const Assignment& assignment : plan) {
    Slot& slot = slots_[assignment.slot];
    slot.character = assignment.character;
    // Until Used is called, the slot ranks just behind the free ones.
    slot.last_use = -1;
    slot.last_typed = {};
  }
}

void X11KeyBindings::Free(size_t slot) {
  slots_[slot].character = 0;
  slots_[slot].last_use = -1;
  slots_[slot].last_typed = {};
}

std::vector<char32_t> X11KeyBindings::CharactersOf(
    unsigned char keycode) const {
  // A code without slots yields only zeros.
  std::vector<char32_t> characters(static_cast<size_t>(levels_), 0);
  for (const Slot& slot : slots_) {
    if (slot.keycode == keycode) {
      characters[static_cast<size_t>(slot.level)] = slot.character;
    }
  }
  return characters;
}

}  // namespace brisquel
