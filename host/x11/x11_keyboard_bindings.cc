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

X11KeyBindings::X11KeyBindings(std::vector<unsigned char> keycodes) {
  for (unsigned char code : keycodes) slots_.push_back({code, 0, -1});
}

const X11KeyBindings::Slot* X11KeyBindings::Find(char32_t character) const {
  for (const Slot& slot : slots_) {
    if (slot.character == character) return &slot;
  }
  return nullptr;
}

void X11KeyBindings::Used(const Slot& slot, int change) {
  slots_[static_cast<size_t>(&slot - slots_.data())].last_use = change;
}

std::vector<X11KeyBindings::Assignment> X11KeyBindings::Plan(
    char32_t character, std::span<const char32_t> ahead, int change) const {
  // The characters to bind, each with where the text first needs it.
  std::vector<std::pair<char32_t, size_t>> wanted = {{character, 0}};
  for (size_t i = 0; i < ahead.size(); ++i) {
    char32_t next = ahead[i];
    bool listed = std::any_of(wanted.begin(), wanted.end(),
                              [&](const auto& w) { return w.first == next; });
    if (!listed && Find(next) == nullptr) wanted.push_back({next, i + 1});
  }
  std::vector<bool> taken(slots_.size(), false);
  std::vector<Assignment> plan;
  for (const auto& [want, first_use] : wanted) {
    // Free first; then codes not typed since the last change, then those
    // typed in the change before; within each, the latest needed again.
    std::tuple<int, size_t, int> best_score{-1, 0, 0};
    size_t best = slots_.size();
    for (size_t s = 0; s < slots_.size(); ++s) {
      if (taken[s]) continue;
      const Slot& slot = slots_[s];
      std::tuple<int, size_t, int> score;
      if (slot.character == 0) {
        score = {2, kNever, 2};
      } else {
        int settled = slot.last_use < 0 || slot.last_use < change - 1 ? 2
                      : slot.last_use < change                       ? 1
                                                                     : 0;
        score = {settled > 0 ? 1 : 0, NextUse(ahead, slot.character),
                 settled};
      }
      if (score > best_score) {
        best_score = score;
        best = s;
      }
    }
    if (best == slots_.size()) break;
    // Giving away a character the text needs before this one gains nothing.
    const Slot& victim = slots_[best];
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
    slots_[assignment.slot].character = assignment.character;
    slots_[assignment.slot].last_use = -1;
  }
}

}  // namespace brisquel
