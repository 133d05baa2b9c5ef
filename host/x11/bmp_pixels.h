// Turns an uncompressed or bit-field BMP file into pixels for drawing.
// The header checks are the ones DISPLAYBITMAP already makes; this adds
// only the reading of the rows.
#ifndef BRISQUEL_HOST_X11_BMP_PIXELS_H_
#define BRISQUEL_HOST_X11_BMP_PIXELS_H_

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

// False when the file fails the header checks or is run-length encoded.
bool DecodeBmp(std::string_view file, BmpPixels* pixels);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_X11_BMP_PIXELS_H_
