#include "host/x11/x11_keyboard_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisquel {
namespace {

using Assignments = std::vector<X11KeyBindings::Assignment>;

// Types `text` one character after another as the keyboard does: a
// character without a slot gets a plan for it and what follows it.
struct Typist {
  X11KeyBindings bindings;
  int change = 0;
  int changes_with_typed_slots = 0;

  void Type(std::u32string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const X11KeyBindings::Slot* slot = bindings.Find(text[i]);
      if (slot == nullptr) {
        std::u32string_view ahead = text.substr(i + 1);
        Assignments plan =
            bindings.Plan(text[i], {ahead.data(), ahead.size()}, change);
        ASSERT_FALSE(plan.empty());
        ASSERT_EQ(plan.front().character, text[i]);
        for (const auto& a : plan) {
          if (bindings.slots()[a.slot].last_use >= 0) {
            ++changes_with_typed_slots;
            break;
          }
        }
        bindings.Apply(plan);
        ++change;
        slot = bindings.Find(text[i]);
      }
      bindings.Used(*slot, change, {});
    }
  }
};

TEST(X11KeyBindingsTest, OneChangeBindsWhatTheTextNeedsWhileSlotsLast) {
  X11KeyBindings bindings({10, 20}, 2);
  // Free slots go to the character and the ones after it, each once, the
  // plain level of each code before the shifted one.
  Assignments plan = bindings.Plan(U'a', std::u32string_view(U"bab c"), 0);
  EXPECT_EQ(plan, (Assignments{{0, U'a'}, {2, U'b'}, {1, U' '}, {3, U'c'}}));
  bindings.Apply(plan);
  // Characters already bound are not bound again.
  EXPECT_EQ(bindings.Find(U'c')->keycode, 20);
  EXPECT_EQ(bindings.Find(U'c')->level, 1);
  EXPECT_EQ(bindings.Plan(U'd', std::u32string_view(U"c"), 1).size(), 1u);
  EXPECT_TRUE(X11KeyBindings({}, 4).Plan(U'a', {}, 0).empty());
}

TEST(X11KeyBindingsTest, FullSlotsGoToWhatTheTextNeedsAgainLatest) {
  X11KeyBindings bindings({10}, 2);
  bindings.Apply({{0, U'x'}, {1, U'y'}});
  bindings.Used(bindings.slots()[0], 0, {});
  bindings.Used(bindings.slots()[1], 0, {});
  // x comes again before y: y's slot is taken.
  std::u32string ahead = U"xy";
  Assignments plan = bindings.Plan(U'z', ahead, 3);
  EXPECT_EQ(plan, (Assignments{{1, U'z'}}));
  // Nothing is taken for a later character that would cost one needed
  // before it.
  bindings.Apply({{1, U'z'}});
  bindings.Used(bindings.slots()[1], 3, {});
  ahead = U"xw";
  EXPECT_EQ(bindings.Plan(U'v', ahead, 4).size(), 1u);
}

TEST(X11KeyBindingsTest, SlotsTypedSinceTheLastChangeAreTakenLast) {
  X11KeyBindings bindings({10, 20}, 1);
  bindings.Apply({{0, U'x'}, {1, U'y'}});
  bindings.Used(bindings.slots()[0], 5, {});  // typed in the current change
  bindings.Used(bindings.slots()[1], 3, {});  // typed two changes ago
  // y is needed again sooner, yet x's slot was typed too recently.
  std::u32string ahead = U"y";
  EXPECT_EQ(bindings.Plan(U'z', ahead, 5), (Assignments{{1, U'z'}}));
}

TEST(X11KeyBindingsTest, ATextWithinTheSlotsNeedsOneChange) {
  // 40 different characters, three times round, on 19 codes of 4 levels.
  std::u32string round;
  for (char32_t c = 0x430; c < 0x430 + 40; ++c) round += c;
  std::vector<unsigned char> codes;
  for (unsigned char code = 100; code < 119; ++code) codes.push_back(code);
  Typist typist{X11KeyBindings(codes, 4)};
  typist.Type(round + round + round);
  EXPECT_EQ(typist.change, 1);
  EXPECT_EQ(typist.changes_with_typed_slots, 0);
}

TEST(X11KeyBindingsTest, MoreCharactersThanSlotsReuseThemInBatches) {
  std::u32string text;
  for (int round = 0; round < 3; ++round) {
    for (char32_t c = 0x430; c < 0x430 + 30; ++c) text += c;
  }
  Typist typist{X11KeyBindings({100, 101, 102}, 4)};
  typist.Type(text);
  // Twelve slots for thirty characters: each change binds a batch, and
  // every character arrives through its own slot (Type checks).
  EXPECT_LE(typist.change, 12);
  EXPECT_GT(typist.changes_with_typed_slots, 0);
}

}  // namespace
}  // namespace brisquel
