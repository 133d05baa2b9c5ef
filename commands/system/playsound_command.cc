// PLAYSOUND and its how-words.
#include "commands/system/playsound_command.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "host/sound_library.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// One row per word: adds is ORed into the flags, so repeating a word changes nothing.
struct HowWord {
  std::string_view word;
  uint16_t adds;
  bool stops;  // the flags become 0 and the scan ends
};

constexpr std::array<HowWord, 4> kHowWords = {{
    {"SYNC", sound_flags::kSync, false},
    {"ASYNC", sound_flags::kAsync, false},
    {"LOOP", sound_flags::kAsync | sound_flags::kLoop, false},
    {"OFF", 0, true},
}};

// Returns a pointer into the constant table, or null when no whole word matches.
const HowWord* FindHowWord(std::string_view word) {
  for (const HowWord& how : kHowWords) {
    if (EqualsIgnoreCase(word, how.word)) return &how;
  }
  return nullptr;
}

}  // namespace

// The library is checked before the arguments and its play entry after them, so a bad argument is
// reported ahead of a missing entry but not ahead of a missing library.
ResultCode PlaySoundCommand(Machine& machine, Statement& statement) {
  SoundLibrary& sound = machine.host.sound;
  if (sound.ModuleHandle() < kFirstLoadedModule) return kCannotUse;
  if (statement.argCount == 0) return kMissingParameter;
  uint16_t flags = sound_flags::kNoDefault;
  std::string name;
  for (int i = 0; i < statement.argCount; ++i) {
    if (statement.Is(i, ArgumentKind::kString)) {
      // Tests the text read so far, not whether a String was seen, so an empty String may still be
      // followed by a name.
      if (!name.empty()) return kInvalidParameter;
      name = machine.atoms.Name(statement.Atom(i));
      continue;
    }
    const HowWord* how =
        statement.Is(i, ArgumentKind::kBareWord)
            ? FindHowWord(machine.atoms.Name(statement.Atom(i)))
            : nullptr;
    if (how == nullptr) return kInvalidParameter;
    if (how->stops) {
      // Arguments before OFF have been checked by now; those after it are not.
      flags = 0;
      break;
    }
    flags |= how->adds;
  }
  if (!sound.HasPlayEntry()) return kCannotUse;
  // Flags start with kNoDefault and words only add to them, so 0 means OFF, which drops a name
  // read earlier.
  sound.PlaySound(flags == 0 ? std::string_view() : std::string_view(name),
                  flags);
  return kSuccess;
}

}  // namespace brisquel
