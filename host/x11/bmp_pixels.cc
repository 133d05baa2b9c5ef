// Row reading for the BMP formats a script window can show.
#include "host/x11/bmp_pixels.h"

#include <bit>

#include "host/bitmap_info.h"

namespace brisquel {
namespace {

// Decodes a BMP file into top-first 0x00RRGGBB pixels. DecodeBmp has the header parsed and
// checked, ReadFormat derives from it a palette or channel masks, the start of the pixel bits and
// the row stride, and Pixel then looks up each pixel through that Format. The byte readers check
// no bounds, so ReadBitmapInfo must have accepted the file before they are used.
constexpr size_t kInfoAt = 14;
constexpr uint32_t kBitFields = 3;

uint32_t Byte(std::string_view bytes, size_t at) {
  // Without the cast a byte of 0x80 or more could sign-extend and spill into the neighbouring
  // bytes when combined.
  return static_cast<uint8_t>(bytes[at]);
}
uint32_t U16(std::string_view bytes, size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}
uint32_t U32(std::string_view bytes, size_t at) {
  return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// One channel of a bit-field pixel, scaled to 0..255.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no lowest set bit: the shift would be by 32 and the scaling below would divide
  // by zero.
  if (mask == 0) return 0;
  uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  uint32_t top = mask >> std::countr_zero(mask);
  // In a 5-bit channel 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. The product needs 64
  // bits because a mask may be up to 32 bits wide.
  return static_cast<uint32_t>(uint64_t{value} * 255 / top);
}

struct Format {
  BitmapInfo info;
  std::vector<uint32_t> palette;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16-bit default: 5-5-5
  size_t bits_at = 0;
  size_t stride = 0;
};

void ReadPalette(std::string_view file, Format* format) {
  const BitmapInfo& info = format->info;
  // The 12-byte header goes with three-byte entries; otherwise a fourth byte follows the colour
  // and is skipped.
  size_t entry = info.header_size == 12 ? 3 : 4;
  size_t at = kInfoAt + info.header_size;
  for (size_t i = 0; i < info.colours; ++i, at += entry) {
    // Entries are blue, green, red.
    format->palette.push_back(Byte(file, at + 2) << 16 |
                              Byte(file, at + 1) << 8 | Byte(file, at));
  }
}

void ReadFormat(std::string_view file, const BitmapInfo& info, Format* format) {
  format->info = info;
  if (info.bit_count == 32) format->masks[0] = 0xFF0000;
  if (info.bit_count == 32) format->masks[1] = 0x00FF00;
  if (info.bit_count == 32) format->masks[2] = 0x0000FF;
  if (info.compression == kBitFields) {
    for (size_t i = 0; i < 3; ++i) {
      format->masks[i] = U32(file, kInfoAt + 40 + 4 * i);
    }
  }
  if (info.bit_count <= 8) ReadPalette(file, format);
  format->bits_at = info.bits_offset;
  // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes.
  format->stride =
      (size_t{static_cast<uint32_t>(info.width)} * info.bit_count + 31) / 32 *
      4;
}

uint32_t Pixel(std::string_view file, const Format& f, size_t row_at, int x) {
  uint16_t bits = f.info.bit_count;
  if (bits <= 8) {
    size_t bit = size_t{static_cast<uint32_t>(x)} * bits;
    uint32_t byte = Byte(file, row_at + bit / 8);
    // The leftmost pixel sits in the highest bits: with 4 bits per pixel, x = 0 shifts by 4 and x
    // = 1 by 0.
    uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
    // An index past a short colour table shows black.
    return index < f.palette.size() ? f.palette[index] : 0;
  }
  size_t at = row_at + size_t{static_cast<uint32_t>(x)} * (bits / 8);
  if (bits == 24) {
    return Byte(file, at + 2) << 16 | Byte(file, at + 1) << 8 | Byte(file, at);
  }
  uint32_t value = bits == 16 ? U16(file, at) : U32(file, at);
  return Channel(value, f.masks[0]) << 16 | Channel(value, f.masks[1]) << 8 |
         Channel(value, f.masks[2]);
}

}  // namespace

bool DecodeBmp(std::string_view file, BmpPixels* pixels) {
  BitmapInfo info;
  if (!ReadBitmapInfo(file, &info)) return false;
  if (info.compression != 0 && info.compression != kBitFields) return false;
  Format format;
  ReadFormat(file, info, &format);
  pixels->width = info.width;
  pixels->height = info.height;
  pixels->rgb.assign(size_t{static_cast<uint32_t>(info.width)} *
                         static_cast<uint32_t>(info.height),
                     0);
  for (int y = 0; y < info.height; ++y) {
    // Unless marked top-down, the last row is stored first: with height 3, y = 0 reads stored row
    // 2.
    int stored_row = info.top_down ? y : info.height - 1 - y;
    size_t row_at = format.bits_at + format.stride * stored_row;
    uint32_t* out = &pixels->rgb[size_t{static_cast<uint32_t>(y)} *
                                 static_cast<uint32_t>(info.width)];
    for (int x = 0; x < info.width; ++x)
      out[x] = Pixel(file, format, row_at, x);
  }
  return true;
}

}  // namespace brisquel
