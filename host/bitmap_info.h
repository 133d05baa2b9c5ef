// What a BMP file says about its bitmap, checked before anything decodes
// it: the 14-byte file header, then the bitmap information and pixel data
// it points to. One set of checks for the command that loads the file and
// for every desktop that draws it.
#ifndef BRISQUEL_HOST_BITMAP_INFO_H_
#define BRISQUEL_HOST_BITMAP_INFO_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brisquel {

inline constexpr size_t kBmpFileHeaderSize = 14;

// Little-endian fields of the file header.
struct BmpFileHeader {
  uint32_t file_size = 0;    // of the whole file, as the file claims
  uint32_t bits_offset = 0;  // of the pixel data, from the start of the file
  uint64_t pixel_bytes = 0;  // of pixel data, all inside the file
};

// False when `file` is shorter than the file header or does not start with
// "BM".
bool ReadBmpFileHeader(std::string_view file, BmpFileHeader* header);

struct BitmapInfo {
  int32_t width = 0;
  int32_t height = 0;  // always positive; top_down tells the row order
  bool top_down = false;
  uint16_t bit_count = 0;
  uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t header_size = 0;  // 12 for a core header
  uint32_t colours = 0;      // entries in the colour table
  uint32_t bits_offset = 0;  // of the pixel data, from the start of the file
  uint64_t pixel_bytes = 0;  // of pixel data, all inside the file
};

// True when `file` (a whole BMP file, no longer than its header says) holds
// bitmap information a decoder can use, with `info` filled: a core (12-byte)
// or an info header (40, 52, 56, 108 or 124 bytes); one plane; a bit count
// and compression that go together; a colour table that ends before the
// pixel data; and all the pixel data inside the file. Sides of more than
// 32767 pixels or more than 2^26 pixels in all are refused, so that no
// decoder is asked for an absurd allocation.
bool ReadBitmapInfo(std::string_view file, BitmapInfo* info);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_BITMAP_INFO_H_
