// The sound library on Linux: the desktop's event-sound library
// (libcanberra, which plays through PulseAudio, PipeWire or ALSA), reached
// only through dlopen, so the program also runs where it is not installed.
#ifndef BRISQUEL_HOST_SOUND_CANBERRA_SOUND_H_
#define BRISQUEL_HOST_SOUND_CANBERRA_SOUND_H_

#include <cstdint>
#include <memory>
#include <string>

#include "host/break_key.h"
#include "host/file_system.h"
#include "host/profiles.h"
#include "host/sound_library.h"
#include "host/system_info.h"
#include "host/trace.h"

namespace brisquel {

inline constexpr char kCanberraLibrary[] = "libcanberra.so.0";
// The module handle of the loaded library: any value from 32 on says
// "loaded", and scripts never see it.
inline constexpr uint16_t kCanberraModule = 0x1000;

// What the sound service works with. All must outlive the library.
struct SoundServices {
  FileSystem& files;
  ProfileService& profiles;
  SystemInfo& system;  // its directories are searched for bare names
  Trace& trace;
  BreakKey* break_key;  // ends a synchronous wait; may be null
};

// Never fails. `library` not found: a library with handle 2, which
// PLAYSOUND refuses with 103. Found without every function the sound entry
// needs: handle kCanberraModule without the entry. Found whole: the sound
// service of SoundPlayer. Destroying it stops what plays, releases the
// library's context and closes the library.
std::unique_ptr<SoundLibrary> LoadSoundLibrary(
    const SoundServices& services, const char* library = kCanberraLibrary);

// The same library, looked up when it is first asked about (its handle, at
// the first PLAYSOUND) rather than now, so that a run that plays nothing
// never maps it; its answers are those LoadSoundLibrary would have given.
std::unique_ptr<SoundLibrary> LoadSoundLibraryWhenAsked(
    const SoundServices& services, const char* library = kCanberraLibrary);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SOUND_CANBERRA_SOUND_H_
