/*
 * Runs the BMP header checks over small files built in memory. MakeBmp turns a BmpSpec into a
 * file, and Put16 and Put32 then overwrite single fields to make values the spec does not give.
 * Two tables drive most of it: bitmaps that must be accepted with the right fields, and ones that
 * must be refused.
 */
#include "host/bitmap_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_bitmaps.h"

namespace brisquel {
namespace {

using testing::BmpSpec;
using testing::MakeBmp;
using testing::Put16;
using testing::Put32;

TEST(BitmapInfoTest, ReadsTheFileHeaderLittleEndian) {
  std::string file = MakeBmp({.width = 3, .height = 1});
  // Four different bytes, so that a wrong byte order cannot give the same number.
  Put32(&file, 2, 0x01020304);
  BmpFileHeader header;
  ASSERT_TRUE(ReadBmpFileHeader(file, &header));
  EXPECT_EQ(header.file_size, 0x01020304u);
  // 14 bytes of file header and 40 of info header, with no colour table at 24 bits.
  EXPECT_EQ(header.bits_offset, 54u);

  // Three bytes with the right signature, so only the length can refuse them.
  EXPECT_FALSE(ReadBmpFileHeader("BM\x10", &header)) << "shorter than 14";
  EXPECT_FALSE(ReadBmpFileHeader("MB" + file.substr(2), &header));
  EXPECT_FALSE(ReadBmpFileHeader("Hello, this is a text file", &header));
}

TEST(BitmapInfoTest, AcceptsTheCommonKindsOfBitmap) {
  struct Case {
    const char* name;
    BmpSpec spec;
    uint32_t colours;  // in the table
  };
  // Between them the cases cover each accepted compression, a core header, both row orders, and
  // full, short and absent colour tables.
  const std::vector<Case> cases = {
      {"24-bit, rows padded", {.width = 3, .height = 2}, 0},
      {"1-bit with its two colours", {.width = 9, .bit_count = 1}, 2},
      {"4-bit", {.bit_count = 4}, 16},
      {"8-bit with a short table", {.bit_count = 8, .colours_used = 3}, 3},
      {"16-bit", {.bit_count = 16}, 0},
      {"32-bit top-down", {.height = -2, .bit_count = 32}, 0},
      {"bit fields after the info header",
       {.bit_count = 16, .compression = 3},
       0},
      {"core header", {.bit_count = 8, .header_size = 12}, 256},
      {"version 5 header", {.bit_count = 32, .header_size = 124}, 0},
      {"RLE8", {.bit_count = 8, .compression = 1, .image_size = 6}, 256},
      {"RLE4", {.bit_count = 4, .compression = 2, .image_size = 4}, 16},
  };
  for (const Case& c : cases) {
    const std::string file = MakeBmp(c.spec);
    BitmapInfo info;
    // EXPECT rather than ASSERT, with the case's name, so that one failing kind does not hide the
    // others.
    EXPECT_TRUE(ReadBitmapInfo(file, &info)) << c.name;
    EXPECT_EQ(info.width, c.spec.width) << c.name;
    // The height comes back positive whatever the sign in the file; only `top_down` keeps the row
    // order.
    EXPECT_EQ(info.height, c.spec.height < 0 ? -c.spec.height : c.spec.height)
        << c.name;
    EXPECT_EQ(info.top_down, c.spec.height < 0) << c.name;
    EXPECT_EQ(info.bit_count, c.spec.bit_count) << c.name;
    EXPECT_EQ(info.header_size, c.spec.header_size) << c.name;
    EXPECT_EQ(info.colours, c.colours) << c.name;
    BmpFileHeader header;
    ASSERT_TRUE(ReadBmpFileHeader(file, &header));
    EXPECT_EQ(info.bits_offset, header.bits_offset) << c.name;
  }
}

TEST(BitmapInfoTest, RefusesBitmapsThatCannotBeBuilt) {
  using Change = std::function<void(std::string*)>;
  struct Case {
    const char* name;
    BmpSpec spec;
    // Applied to the finished file, so it can break one field while the rest stays as MakeBmp
    // wrote it.
    Change change;
  };
  // For cases where the spec alone already describes a bitmap that must be refused.
  const Change none = [](std::string*) {};
  // Offsets count from the start of the file: 10 pixel offset, 14 header size, 18 width, 26
  // planes, 28 bit count, 46 colours used. The 40000-pixel side has height 1, so it stays under
  // the area limit and only the side limit refuses it. Offset 60 falls inside a 256-colour table
  // that ends at 14 + 40 + 1024 = 1078, and 0xFFFFFFF0 would wrap if the end of the pixels were
  // added up in 32 bits.
  const std::vector<Case> cases = {
      {"no BM", {}, [](std::string* f) { (*f)[1] = 'X'; }},
      {"file header only", {}, [](std::string* f) { f->resize(14); }},
      {"info header cut short", {}, [](std::string* f) { f->resize(30); }},
      {"unknown header size", {}, [](std::string* f) { Put32(f, 14, 20); }},
      {"header size past the end",
       {},
       [](std::string* f) { Put32(f, 14, 0x7FFFFFF0); }},
      {"width 0", {.width = 0}, none},
      {"negative width", {}, [](std::string* f) { Put32(f, 18, -4); }},
      {"height 0", {.height = 0}, none},
      {"side over 32767", {.width = 40000, .height = 1, .bit_count = 1}, none},
      {"two planes", {}, [](std::string* f) { Put16(f, 26, 2); }},
      {"bit count 3", {}, [](std::string* f) { Put16(f, 28, 3); }},
      {"16 bits in a core header", {.bit_count = 16, .header_size = 12}, none},
      {"JPEG inside", {.compression = 4}, none},
      {"RLE8 at 24 bits", {.compression = 1, .image_size = 8}, none},
      {"RLE8 top-down",
       {.height = -2, .bit_count = 8, .compression = 1, .image_size = 6},
       none},
      {"RLE without data",
       {.bit_count = 8, .compression = 1, .image_size = 0},
       none},
      {"bit fields at 24 bits", {.compression = 3}, none},
      {"more colours than 8 bits index",
       {.bit_count = 8},
       [](std::string* f) { Put32(f, 46, 300); }},
      {"pixel data inside the colour table",
       {.bit_count = 8},
       [](std::string* f) { Put32(f, 10, 60); }},
      {"pixel data one byte short", {}, [](std::string* f) { f->pop_back(); }},
      {"bits offset past the end",
       {},
       [](std::string* f) { Put32(f, 10, 0xFFFFFFF0); }},
  };
  for (const Case& c : cases) {
    std::string file = MakeBmp(c.spec);
    c.change(&file);
    BitmapInfo info;
    // Only the refusal is checked, not which rule caused it, so a new case should break a single
    // rule.
    EXPECT_FALSE(ReadBitmapInfo(file, &info)) << c.name;
  }
}

}  // namespace
}  // namespace brisquel
