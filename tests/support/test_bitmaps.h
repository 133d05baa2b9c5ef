// Test helper: small BMP files built as bytes, and the means to break them.
#ifndef BRISQUEL_TESTS_SUPPORT_TEST_BITMAPS_H_
#define BRISQUEL_TESTS_SUPPORT_TEST_BITMAPS_H_

#include <cstdint>
#include <string>

namespace brisquel::testing {

struct BmpSpec {
  int32_t width = 2;
  int32_t height = 2;  // negative: rows top-down
  uint16_t bit_count = 24;
  uint32_t compression = 0;
  uint32_t header_size = 40;  // 12 for the core header
  uint32_t colours_used = 0;
  uint32_t image_size = 0;  // written as it stands; the pixel data for RLE
};

inline void Put16(std::string* bytes, size_t at, uint16_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

inline void Put32(std::string* bytes, size_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// A well-formed file for `spec`: header, masks for bit fields, a full
// colour table for eight bits or fewer, zero pixels (or `image_size` bytes
// of RLE data). Each pixel byte is 0x5A, so tests can see where data lies.
inline std::string MakeBmp(const BmpSpec& spec) {
  bool core = spec.header_size == 12;
  size_t masks =
      !core && spec.header_size == 40 && spec.compression == 3 ? 12 : 0;
  size_t colours = spec.bit_count <= 8
                       ? (spec.colours_used ? spec.colours_used
                                            : size_t{1} << spec.bit_count)
                       : spec.colours_used;
  size_t table = 14 + spec.header_size + masks + colours * (core ? 3 : 4);
  uint32_t rows =
      static_cast<uint32_t>(spec.height < 0 ? -spec.height : spec.height);
  size_t pixels =
      spec.compression == 1 || spec.compression == 2
          ? spec.image_size
          : (static_cast<size_t>(spec.width) * spec.bit_count + 31) / 32 * 4 *
                rows;
  std::string bytes(table, '\0');
  bytes.append(pixels, '\x5A');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put32(&bytes, 2, static_cast<uint32_t>(bytes.size()));
  Put32(&bytes, 10, static_cast<uint32_t>(table));
  Put32(&bytes, 14, spec.header_size);
  if (core) {
    Put16(&bytes, 18, static_cast<uint16_t>(spec.width));
    Put16(&bytes, 20, static_cast<uint16_t>(spec.height));
    Put16(&bytes, 22, 1);
    Put16(&bytes, 24, spec.bit_count);
    return bytes;
  }
  Put32(&bytes, 18, static_cast<uint32_t>(spec.width));
  Put32(&bytes, 22, static_cast<uint32_t>(spec.height));
  Put16(&bytes, 26, 1);
  Put16(&bytes, 28, spec.bit_count);
  Put32(&bytes, 30, spec.compression);
  Put32(&bytes, 34, spec.image_size);
  Put32(&bytes, 46, spec.colours_used);
  return bytes;
}

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_SUPPORT_TEST_BITMAPS_H_
