// Pixel reading for the BMP formats a script window can show.
#include "host/bmp_pixels.h"

#include <bit>

#include "host/bitmap_info.h"

namespace brisquel {
namespace {

// Turns the bytes of a BMP file into 0x00RRGGBB pixels, top row first. DecodeBmp has the header
// checked, then ReadFormat gathers palette, channel masks, data offset and row length into a
// Format that the pixel readers share and leave unchanged. From there run-length data goes through
// a cursor that draws as it meets the codes, while other data is fetched by computed offset. The
// byte helpers check no bounds, so the header checks must come first.
constexpr size_t kInfoAt = 14;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

// Plain char may be signed; without the cast 0xFF would widen to 0xFFFFFFFF and flood the bytes it
// is joined with.
uint32_t Byte(std::string_view bytes, size_t at) {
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
  // A zero mask has no lowest set bit: the shift below would be by 32 and the divisor 0.
  if (mask == 0) return 0;
  // Shifts the channel down to bit 0 and scales by its largest value: mask 0x03E0 with 16 in its
  // bits gives 16 * 255 / 31 = 131. The product needs 64 bits once a mask is wider than 24 bits.
  uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  uint32_t top = mask >> std::countr_zero(mask);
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
      // The masks lie at bytes 54, 58 and 62 and replace the defaults set above, so this has to
      // come after them.
      format->masks[i] = U32(file, kInfoAt + 40 + 4 * i);
    }
  }
  if (info.bit_count <= 8) ReadPalette(file, format);
  format->bits_at = info.bits_offset;
  // Rows are padded to 4 bytes: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 = 2 words, so 8
  // bytes.
  format->stride =
      (size_t{static_cast<uint32_t>(info.width)} * info.bit_count + 31) / 32 *
      4;
}

uint32_t Pixel(std::string_view file, const Format& f, size_t row_at, int x) {
  uint16_t bits = f.info.bit_count;
  if (bits <= 8) {
    size_t bit = size_t{static_cast<uint32_t>(x)} * bits;
    uint32_t byte = Byte(file, row_at + bit / 8);
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives bit 4, a shift of 8 - 4
    // - 4 = 0 and so the low half of the byte.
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

// Run-length data: pairs of a count and a colour index (two indexes
// taking turns at 4 bits); a count of 0 escapes to the end of a line (0),
// the end of the bitmap (1), a jump right and up (2, then the distances)
// or a run of plain indexes (3 or more, padded to a 16-bit boundary).
class RunLengthReader {
 public:
  RunLengthReader(std::string_view file, const Format& format,
                  BmpPixels* pixels)
      : format_(format),
        pixels_(pixels),
        data_(file.substr(format.bits_at, format.info.pixel_bytes)),
        four_bits_(format.info.compression == kRle4) {}

  void Read() {
    while (at_ + 2 <= data_.size() && y_ < Height()) {
      uint32_t count = Next();
      uint32_t value = Next();
      if (count > 0) {
        for (uint32_t i = 0; i < count; ++i) Put(Index(value, i));
      } else if (value == 0) {
        x_ = 0;
        ++y_;
      } else if (value == 1) {
        return;
      } else if (value == 2) {
        if (at_ + 2 > data_.size()) return;
        x_ += Next();
        y_ += Next();
      } else if (!ReadPlain(value)) {
        return;
      }
    }
  }

 private:
  uint64_t Width() const { return static_cast<uint32_t>(format_.info.width); }
  uint64_t Height() const { return static_cast<uint32_t>(format_.info.height); }
  uint32_t Next() { return Byte(data_, at_++); }

  // The i-th index of a run: at 4 bits the high and low halves alternate.
  uint32_t Index(uint32_t value, uint32_t i) const {
    if (!four_bits_) return value;
    return i % 2 == 0 ? value >> 4 : value & 0x0F;
  }

  bool ReadPlain(uint32_t count) {
    // Three indexes take 2 bytes at 4 bits and need no padding; at 8 bits they take 3 and one byte
    // of padding.
    size_t bytes = four_bits_ ? (count + 1) / 2 : count;
    // A run that breaks off is refused before its first pixel, so its part of the line stays
    // black.
    if (at_ + bytes > data_.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t byte = Byte(data_, at_ + (four_bits_ ? i / 2 : i));
      Put(four_bits_ ? Index(byte, i) : byte);
    }
    at_ += bytes + bytes % 2;
    return true;
  }

  // Rows are stored bottom first.
  void Put(uint32_t index) {
    // x_ runs on past the right edge rather than wrapping, so the surplus of a run is dropped
    // until a code starts a new line.
    if (x_ < Width() && y_ < Height()) {
      size_t row = static_cast<size_t>(Height() - 1 - y_);
      pixels_->rgb[row * Width() + x_] =
          index < format_.palette.size() ? format_.palette[index] : 0;
    }
    ++x_;
  }

  const Format& format_;
  BmpPixels* pixels_;
  std::string_view data_;
  bool four_bits_;
  size_t at_ = 0;
  uint64_t x_ = 0;
  uint64_t y_ = 0;
};

void ReadRows(std::string_view file, const Format& format, BmpPixels* pixels) {
  const BitmapInfo& info = format.info;
  for (int y = 0; y < info.height; ++y) {
    int stored_row = info.top_down ? y : info.height - 1 - y;
    size_t row_at = format.bits_at + format.stride * stored_row;
    uint32_t* out = &pixels->rgb[size_t{static_cast<uint32_t>(y)} *
                                 static_cast<uint32_t>(info.width)];
    for (int x = 0; x < info.width; ++x)
      out[x] = Pixel(file, format, row_at, x);
  }
}

}  // namespace

bool DecodeBmp(std::string_view file, BmpPixels* pixels) {
  BitmapInfo info;
  if (!ReadBitmapInfo(file, &info)) return false;
  Format format;
  ReadFormat(file, info, &format);
  pixels->width = info.width;
  pixels->height = info.height;
  // Black everywhere first: run-length codes may skip pixels, and a reused `pixels` could hold an
  // older picture.
  pixels->rgb.assign(size_t{static_cast<uint32_t>(info.width)} *
                         static_cast<uint32_t>(info.height),
                     0);
  if (info.compression == kRle8 || info.compression == kRle4) {
    RunLengthReader(file, format, pixels).Read();
  } else {
    ReadRows(file, format, pixels);
  }
  return true;
}

}  // namespace brisquel
