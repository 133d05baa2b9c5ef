#include "host/sim/sim_sound.h"

#include <cstdio>

#include "base/text.h"
#include "host/trace_records.h"

namespace brisquel {

void SimSound::PlaySound(std::string_view name, uint16_t flags) {
  playing_.reset();
  if (flags == sound_flags::kSync) {
    trace_.Record("sound", "stop");
    return;
  }
  const SimSoundEntry* sound = Find(name);
  if (sound == nullptr && (flags & sound_flags::kNoDefault) == 0) {
    sound = Find("SystemDefault");
  }
  if (sound == nullptr) {
    trace_.Record("sound", "not found " + QuoteForTrace(name));
    return;
  }
  char flags_text[8];
  std::snprintf(flags_text, sizeof flags_text, "0x%04X", flags);
  trace_.Record("sound",
                "play " + QuoteForTrace(name) + " flags " + flags_text);
  if ((flags & sound_flags::kLoop) != 0) {
    playing_ = Play{sound->name, std::nullopt};
  } else if ((flags & sound_flags::kAsync) != 0) {
    playing_ = Play{sound->name, clock_.Elapsed() + sound->milliseconds};
  } else {
    clock_.Sleep(sound->milliseconds);
  }
}

std::optional<std::string> SimSound::Playing() const {
  if (!playing_ ||
      (playing_->ends_at && *playing_->ends_at <= clock_.Elapsed())) {
    return std::nullopt;
  }
  return playing_->name;
}

const SimSoundEntry* SimSound::Find(std::string_view name) const {
  for (const SimSoundEntry& sound : fixture_.sounds) {
    if (EqualsIgnoreCase(sound.name, name)) return &sound;
  }
  return nullptr;
}

}  // namespace brisquel
