#include "interp/atom_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace brisquel {
namespace {

// Adds and deletes at random against a plain map, in a small table so that
// probe runs wrap round the index, idle texts are taken over and removals
// move atoms about in the index.
TEST(AtomTableTest, AgreesWithAPlainMapThroughManyAddsAndDeletes) {
  constexpr size_t kCapacity = 40;
  AtomTable atoms(kCapacity);
  std::map<std::string, std::pair<Atom, uint32_t>> model;
  std::map<std::string, Atom> hints;
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = "t" + std::to_string(random() % 60);
    if (random() % 2 == 0) {
      // Half of the adds try the atom the text had before, which may have
      // gone to another text meanwhile.
      const Atom atom =
          random() % 2 == 0 ? atoms.Add(text) : atoms.Add(text, &hints[text]);
      auto it = model.find(text);
      if (it != model.end()) {
        ASSERT_EQ(atom, it->second.first) << text;
        ++it->second.second;
      } else if (model.size() == kCapacity) {
        ASSERT_EQ(atom, 0) << "a full table takes no new text";
      } else {
        ASSERT_NE(atom, 0) << text;
        model[text] = {atom, 1};
      }
    } else if (auto it = model.find(text); it != model.end()) {
      atoms.Delete(it->second.first);
      if (--it->second.second == 0) model.erase(it);
    }
    ASSERT_EQ(atoms.size(), model.size());
  }
  for (const auto& [text, entry] : model) {
    EXPECT_EQ(atoms.Name(entry.first), text);
    EXPECT_EQ(atoms.References(entry.first), entry.second);
    // Found again by its text, not added anew.
    EXPECT_EQ(atoms.Add(text), entry.first);
  }
}

TEST(AtomTableTest, EmptyAndOverlongTextsHaveNoAtom) {
  AtomTable atoms;
  EXPECT_EQ(atoms.Add(""), 0);
  EXPECT_EQ(atoms.Add(std::string(256, 'x')), 0);
  const Atom longest = atoms.Add(std::string(255, 'x'));
  EXPECT_NE(longest, 0);
  EXPECT_EQ(atoms.Name(longest), std::string(255, 'x'));
  atoms.Delete(0);
  atoms.Delete(longest);
  EXPECT_EQ(atoms.Name(longest), "");
  EXPECT_EQ(atoms.size(), 0u);
}

}  // namespace
}  // namespace brisquel
