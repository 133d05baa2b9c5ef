// The seam between the sound service and the library that plays: start a
// sound under an id, hear when it has ended, cancel it. The real driver is
// the desktop's event-sound library; tests put a recording one in its place.
#ifndef BRISQUEL_HOST_SOUND_SOUND_DRIVER_H_
#define BRISQUEL_HOST_SOUND_SOUND_DRIVER_H_

#include <cstdint>
#include <functional>
#include <string>

#include "host/sound/sound_names.h"

namespace brisquel {

// Error codes are the event-sound library's: 0 success, negative failures.
namespace sound_error {
inline constexpr int kNone = 0;
inline constexpr int kNotFound = -9;
inline constexpr int kCanceled = -11;
}  // namespace sound_error

class SoundDriver {
 public:
  // Told once for every play that Play() started, when it has ended: `error`
  // is kNone when it played to its end. It may come from any thread, also
  // from inside Play() or Cancel(), and must not call the driver.
  using FinishedHandler = std::function<void(uint32_t id, int error)>;

  virtual ~SoundDriver() = default;
  // REQUIRES: called once, before the first Play().
  virtual void SetFinishedHandler(FinishedHandler handler) = 0;
  // Starts playing `target` under `id`. kNone when it started; otherwise no
  // finish report follows. Play() and Cancel() are never called at the same
  // time (the caller serialises them), but may come from different threads.
  virtual int Play(uint32_t id, const SoundTarget& target) = 0;
  // Ends the play with `id` if it is still playing.
  virtual void Cancel(uint32_t id) = 0;
  virtual std::string ErrorText(int error) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SOUND_SOUND_DRIVER_H_
