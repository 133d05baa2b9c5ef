// The mouse: where the pointer is, and mouse events entering the system's
// input stream as if the mouse had made them. Called on the runner's thread
// only; every desktop has a pointer, real or made up.
#ifndef BRISQUEL_HOST_MOUSE_H_
#define BRISQUEL_HOST_MOUSE_H_

#include <cstdint>

namespace brisquel {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

// Event flags; one event may carry several.
namespace mouse_flag {
inline constexpr uint16_t kMove = 0x0001;  // relative movement
inline constexpr uint16_t kLeftDown = 0x0002;
inline constexpr uint16_t kLeftUp = 0x0004;
inline constexpr uint16_t kRightDown = 0x0008;
inline constexpr uint16_t kRightUp = 0x0010;
inline constexpr uint16_t kMiddleDown = 0x0020;
inline constexpr uint16_t kMiddleUp = 0x0040;
}  // namespace mouse_flag

class Mouse {
 public:
  virtual ~Mouse() = default;
  // The pointer's position in screen coordinates.
  virtual Point CursorPos() = 0;
  // One event: `flags` from mouse_flag; with kMove the pointer travels by
  // (dx, dy), as far as the platform's pointer handling (its acceleration)
  // decides. Buttons act where the pointer is.
  virtual void SendEvent(uint16_t flags, int16_t dx, int16_t dy) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_MOUSE_H_
