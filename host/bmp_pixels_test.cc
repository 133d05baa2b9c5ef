#include "host/bmp_pixels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_bitmaps.h"

namespace brisquel {
namespace {

using testing::BmpSpec;
using testing::MakeBmp;
using testing::Put32;

uint32_t BitsAt(const std::string& bmp) {
  return static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
}

// `spec` with its pixel data replaced by `bits` (rows as stored).
std::string WithBits(const BmpSpec& spec, const std::vector<uint8_t>& bits) {
  std::string bmp = MakeBmp(spec);
  size_t at = BitsAt(bmp);
  for (size_t i = 0; i < bits.size(); ++i) {
    bmp[at + i] = static_cast<char>(bits[i]);
  }
  return bmp;
}

TEST(DecodeBmpTest, ReadsEachBitDepthInScreenOrder) {
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<uint8_t> bits;
    std::vector<uint32_t> expected;  // top row first
  };
  std::vector<Case> cases = {
      // Stored bottom row first; blue, green, red per pixel; rows padded.
      {"24 bits",
       {2, 2, 24},
       {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,   // bottom: red, green
        0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0},  // top: blue, 302010
       {0x0000FF, 0x302010, 0xFF0000, 0x00FF00}},
      {"24 bits top-down",
       {1, -2, 24},
       {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0},
       {0xFF0000, 0x0000FF}},
      {"16 bits, 5-5-5",
       {2, 1, 16},
       {0x00, 0x7C, 0x1F, 0x00},
       {0xFF0000, 0x0000FF}},
      {"32 bits", {1, 1, 32}, {0x33, 0x22, 0x11, 0x00}, {0x112233}},
  };
  for (const Case& c : cases) {
    BmpPixels pixels;
    ASSERT_TRUE(DecodeBmp(WithBits(c.spec, c.bits), &pixels)) << c.name;
    EXPECT_EQ(pixels.width, c.spec.width) << c.name;
    EXPECT_EQ(pixels.height, c.spec.height < 0 ? -c.spec.height : c.spec.height)
        << c.name;
    EXPECT_EQ(pixels.rgb, c.expected) << c.name;
  }
}

TEST(DecodeBmpTest, LooksUpPaletteIndices) {
  for (uint16_t bits : {1, 4, 8}) {
    BmpSpec spec{3, 1, bits};
    std::string bmp = MakeBmp(spec);
    // Colour 0 is red, colour 1 green; the table follows the 54-byte header.
    Put32(&bmp, 54, 0x00FF0000);
    Put32(&bmp, 58, 0x0000FF00);
    size_t at = BitsAt(bmp);
    // Pixels 1, 0, 1 at the depth's packing, most significant bits first.
    uint8_t packed[3][2] = {{0xA0, 0}, {0x10, 0x10}, {0x01, 0x00}};
    const uint8_t* row = bits == 1   ? packed[0]
                         : bits == 4 ? packed[1]
                                     : nullptr;
    if (bits == 8) {
      bmp[at] = 1;
      bmp[at + 1] = 0;
      bmp[at + 2] = 1;
    } else {
      bmp[at] = static_cast<char>(row[0]);
      bmp[at + 1] = static_cast<char>(row[1]);
    }
    BmpPixels pixels;
    ASSERT_TRUE(DecodeBmp(bmp, &pixels)) << bits;
    EXPECT_EQ(pixels.rgb, (std::vector<uint32_t>{0x00FF00, 0xFF0000, 0x00FF00}))
        << bits << " bits";
  }
}

TEST(DecodeBmpTest, ReadsBitFieldMasks) {
  BmpSpec spec{1, 1, 16, 3};
  std::string bmp = MakeBmp(spec);
  // 5-6-5 masks after the 40-byte header.
  Put32(&bmp, 54, 0xF800);
  Put32(&bmp, 58, 0x07E0);
  Put32(&bmp, 62, 0x001F);
  size_t at = BitsAt(bmp);
  bmp[at] = static_cast<char>(0xE0);  // green all on: 0x07E0
  bmp[at + 1] = 0x07;
  BmpPixels pixels;
  ASSERT_TRUE(DecodeBmp(bmp, &pixels));
  EXPECT_EQ(pixels.rgb, std::vector<uint32_t>{0x00FF00});
}

TEST(DecodeBmpTest, RefusesWhatFailsTheHeaderChecks) {
  BmpPixels pixels;
  EXPECT_FALSE(DecodeBmp("", &pixels));
  EXPECT_FALSE(DecodeBmp("BM", &pixels));
  std::string cut = MakeBmp(BmpSpec{4, 4, 24});
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(DecodeBmp(cut, &pixels));
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// A run-length bitmap of `width` x `height` with `data` as its pixel data
// and the colours 1 red, 2 green, 3 blue, 4 white.
std::string RunLengthBmp(int32_t width, int32_t height, uint16_t bit_count,
                         const std::vector<uint8_t>& data) {
  BmpSpec spec{width, height, bit_count, bit_count == 8 ? 1u : 2u};
  spec.image_size = static_cast<uint32_t>(data.size());
  std::string bmp = WithBits(spec, data);
  const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite};
  for (size_t i = 0; i < 4; ++i) Put32(&bmp, 54 + 4 * (i + 1), colours[i]);
  return bmp;
}

// Every code of both encodings: runs, plain runs with their padding, ends
// of lines and of the bitmap, jumps; what a run skips stays black, and a
// run past the right edge is cut there.
TEST(DecodeBmpTest, ReadsRunLengthEncodedBitmaps) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    uint16_t bit_count;
    std::vector<uint8_t> data;
    std::vector<uint32_t> expected;  // top row first
  };
  const Case cases[] = {
      {"8 bits",
       4,
       3,
       8,
       {3, 1, 0, 0,                // bottom row: a run of three reds
        0, 3, 2, 3, 4, 0, 0, 0,    // plain green, blue, white, padded
        0, 2, 2, 0, 5, 2, 0, 1},   // jump to x 2, greens cut at the edge
       {0, 0, kGreen, kGreen,      //
        kGreen, kBlue, kWhite, 0,  //
        kRed, kRed, kRed, 0}},
      {"4 bits",
       5,
       2,
       4,
       {5, 0x12, 0, 0,               // bottom row: red and green by turns
        0, 3, 0x21, 0x20, 0, 1},     // plain green, red, green; the end
       {kGreen, kRed, kGreen, 0, 0,  //
        kRed, kGreen, kRed, kGreen, kRed}},
      {"8 bits, broken off",
       3,
       1,
       8,
       {2, 3, 0, 5, 1},  // a plain run of five with one byte
       {kBlue, kBlue, 0}},
  };
  for (const Case& c : cases) {
    BmpPixels pixels;
    ASSERT_TRUE(DecodeBmp(RunLengthBmp(c.width, c.height, c.bit_count, c.data),
                          &pixels))
        << c.name;
    EXPECT_EQ(pixels.width, c.width) << c.name;
    EXPECT_EQ(pixels.height, c.height) << c.name;
    EXPECT_EQ(pixels.rgb, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace brisquel
