/*
 * Decides whether a BMP file's headers describe a bitmap that can be decoded, using only the bytes
 * given. ReadBitmapInfo takes the file header, lets ReadLayout collect the raw fields, then checks
 * dimensions, format and pixel range in that order. The caller's `info` is written only when every
 * check has passed.
 */
#include "host/bitmap_info.h"

namespace brisquel {

namespace {

constexpr size_t kInfoAt = kBmpFileHeaderSize;
constexpr size_t kCoreHeaderSize = 12;
constexpr int64_t kMaxSide = 32767;
// Limits area as well as sides: 8192 x 8192 is exactly 2^26 and passes, 32767 x 32767 does not.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// REQUIRES: at + 2 (or 4) <= bytes.size().
uint16_t U16(std::string_view bytes, size_t at) {
  // The step through uint8_t keeps bytes from 0x80 up from being sign-extended where char is
  // signed.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}
uint32_t U32(std::string_view bytes, size_t at) {
  return U16(bytes, at) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16;
}

// What the bitmap information says, before it is checked against the file.
struct Layout {
  BitmapInfo info;
  int64_t signed_height = 0;
  uint16_t planes = 0;
  uint64_t table_end = 0;  // the end of the header, masks and colour table
  uint32_t image_size = 0;
  bool core = false;
};

bool IsInfoHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Colours in the table: all that the bit count can index unless the header
// names fewer; more than that is a broken header.
bool ColourCount(uint16_t bit_count, uint32_t colours_used, uint64_t* count) {
  // Above 8 bits pixels do not need the table, so the stated count is taken as it is, and the
  // table's size is checked later against the pixel offset.
  if (bit_count > 8) {
    *count = colours_used;
    return true;
  }
  // At 8 bits `full` is 256: a stated 0 gives 256, 3 gives 3, and 300 is refused.
  uint64_t full = uint64_t{1} << bit_count;
  if (colours_used > full) return false;
  *count = colours_used == 0 ? full : colours_used;
  return true;
}

bool ReadLayout(std::string_view file, Layout* layout) {
  if (file.size() < kInfoAt + 4) return false;
  uint32_t size = U32(file, kInfoAt);
  // Added in 64 bits, so a huge size cannot wrap. After this check each field read inside a header
  // of an accepted size is in bounds.
  if (file.size() < kInfoAt + uint64_t{size}) return false;
  BitmapInfo& info = layout->info;
  info.header_size = size;
  uint64_t colours = 0;
  // The core header has unsigned 16-bit sides, so it is never top-down, and no compression field,
  // so that stays 0. Its colours take 3 bytes: at 8 bits the table ends at 14 + 12 + 768 = 794.
  if (size == kCoreHeaderSize) {
    layout->core = true;
    info.width = U16(file, kInfoAt + 4);
    layout->signed_height = U16(file, kInfoAt + 6);
    layout->planes = U16(file, kInfoAt + 8);
    info.bit_count = U16(file, kInfoAt + 10);
    if (!ColourCount(info.bit_count, 0, &colours)) return false;
    info.colours = static_cast<uint32_t>(colours);
    layout->table_end = kInfoAt + size + colours * 3;
    return true;
  }
  if (!IsInfoHeaderSize(size)) return false;
  // Read as signed, so that a negative width is refused later and a negative height can mark
  // top-down rows.
  info.width = static_cast<int32_t>(U32(file, kInfoAt + 4));
  layout->signed_height = static_cast<int32_t>(U32(file, kInfoAt + 8));
  layout->planes = U16(file, kInfoAt + 12);
  info.bit_count = U16(file, kInfoAt + 14);
  info.compression = U32(file, kInfoAt + 16);
  layout->image_size = U32(file, kInfoAt + 20);
  if (!ColourCount(info.bit_count, U32(file, kInfoAt + 32), &colours)) {
    return false;
  }
  info.colours = static_cast<uint32_t>(colours);
  // The plain info header keeps its three masks after itself.
  uint64_t masks = size == 40 && info.compression == kBitFields ? 12 : 0;
  // A 16-bit bitmap with bit fields, a 40-byte header and no colours ends at 14 + 40 + 12 = 66.
  layout->table_end = kInfoAt + size + masks + colours * 4;
  return true;
}

// Needs `top_down` set already, since run-length data is accepted only bottom-up.
bool BitCountFits(const Layout& layout) {
  uint16_t bits = layout.info.bit_count;
  switch (layout.info.compression) {
    case kRgb:
      if (layout.core) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
      return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 ||
             bits == 32;
    case kRle8: return bits == 8 && !layout.info.top_down;
    case kRle4: return bits == 4 && !layout.info.top_down;
    case kBitFields: return bits == 16 || bits == 32;
    default: return false;
  }
}

// Bytes of pixel data the bitmap needs: rows padded to four bytes, or the
// stated size of compressed data.
uint64_t PixelBytes(const Layout& layout) {
  const BitmapInfo& info = layout.info;
  if (info.compression == kRle8 || info.compression == kRle4) {
    return layout.image_size;
  }
  // Width 3 at 24 bits is 72 bits, rounded up to 3 words of 32 bits, so 12 bytes a row.
  uint64_t row =
      (uint64_t{static_cast<uint32_t>(info.width)} * info.bit_count + 31) / 32 *
      4;
  return row * static_cast<uint64_t>(info.height);
}

}  // namespace

bool ReadBmpFileHeader(std::string_view file, BmpFileHeader* header) {
  if (file.size() < kBmpFileHeaderSize || file[0] != 'B' || file[1] != 'M') {
    return false;
  }
  header->file_size = U32(file, 2);
  header->bits_offset = U32(file, 10);
  return true;
}

bool ReadBitmapInfo(std::string_view file, BitmapInfo* info) {
  BmpFileHeader header;
  Layout layout;
  if (!ReadBmpFileHeader(file, &header) || !ReadLayout(file, &layout)) {
    return false;
  }
  int64_t height = layout.signed_height;
  layout.info.top_down = height < 0;
  // Negated in 64 bits, because the lowest 32-bit height has no positive 32-bit counterpart.
  if (height < 0) height = -height;
  int64_t width = layout.info.width;
  // The sides are tested before the product, which therefore stays small enough for 64 bits.
  if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<uint64_t>(width * height) > kMaxPixels) {
    return false;
  }
  layout.info.height = static_cast<int32_t>(height);
  if (layout.planes != 1 || !BitCountFits(layout)) return false;
  uint64_t pixels = PixelBytes(layout);
  // A gap between table and pixels is allowed, an overlap is not. Zero catches compressed data
  // with no stated size, and the 64-bit sum keeps an offset near 2^32 from wrapping.
  if (pixels == 0 || layout.table_end > header.bits_offset ||
      header.bits_offset + pixels > file.size()) {
    return false;
  }
  layout.info.bits_offset = header.bits_offset;
  layout.info.pixel_bytes = pixels;
  *info = layout.info;
  return true;
}

}  // namespace brisquel
