// Turns a BMP file into pixels for drawing: uncompressed, bit fields and
// run-length encoded (8 and 4 bits). One decoder for every desktop, so
// that a bitmap one of them shows is shown by all. The header checks are
// the ones DISPLAYBITMAP already makes (bitmap_info.h); this adds only the
// reading of the pixels.
#ifndef BRISQUEL_HOST_BMP_PIXELS_H_
#define BRISQUEL_HOST_BMP_PIXELS_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace brisquel {

struct BmpPixels {
  int width = 0;
  int height = 0;
  // Rows top first, each pixel 0x00RRGGBB.
  std::vector<uint32_t> rgb;
};

// False when the file fails the header checks. Run-length data is read as
// far as it makes sense: pixels it skips (with a jump or an early end of a
// line or of the bitmap) stay black, runs past the right edge are cut, and
// data that breaks off ends the picture there.
bool DecodeBmp(std::string_view file, BmpPixels* pixels);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_BMP_PIXELS_H_
