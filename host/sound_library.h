// The sound library that start-up looks for, and its entry that plays a
// waveform sound by name. Start-up leaves a module handle: 32 or more when
// the library was loaded, below 32 (2: not found) when it was not, which is
// no error until a script asks for a sound. Called on the runner's thread
// only; without a sound library the handle is below 32 and HasPlayEntry()
// false, and nothing plays.
#ifndef BRISQUEL_HOST_SOUND_LIBRARY_H_
#define BRISQUEL_HOST_SOUND_LIBRARY_H_

#include <cstdint>
#include <string_view>

namespace brisquel {

namespace sound_flags {
inline constexpr uint16_t kSync = 0x0000;
inline constexpr uint16_t kAsync = 0x0001;      // return at once
inline constexpr uint16_t kNoDefault = 0x0002;  // nothing when not found
inline constexpr uint16_t kLoop = 0x0008;       // repeat until stopped
}  // namespace sound_flags

// The smallest module handle of a loaded library.
inline constexpr uint16_t kFirstLoadedModule = 32;
// The handle start-up leaves when the library is not there.
inline constexpr uint16_t kLibraryNotFound = 2;

class SoundLibrary {
 public:
  virtual ~SoundLibrary() = default;
  virtual uint16_t ModuleHandle() const = 0;
  // Whether the loaded library has its sound-playing entry.
  virtual bool HasPlayEntry() const = 0;
  // Plays the sound `name` (a file or a configured sound entry) with
  // `flags`; flags 0 stop the sound that is playing and ignore `name`. A
  // synchronous call returns when the sound has finished. A sound that
  // cannot be found plays nothing. REQUIRES: ModuleHandle() is 32 or more
  // and HasPlayEntry().
  virtual void PlaySound(std::string_view name, uint16_t flags) = 0;
};

// What start-up leaves when it finds no library.
class MissingSoundLibrary final : public SoundLibrary {
 public:
  uint16_t ModuleHandle() const override { return kLibraryNotFound; }
  bool HasPlayEntry() const override { return false; }
  void PlaySound(std::string_view, uint16_t) override {}
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SOUND_LIBRARY_H_
