#include "commands/system/key_names.h"

#include <gtest/gtest.h>

namespace brisquel {
namespace {

TEST(KeyNameTableTest, TheFirstEntryThatIsAPrefixOfTheTextIsTaken) {
  struct Case {
    const char* text;  // as it follows the brace
    uint8_t virtual_key;
  };
  const Case cases[] = {
      {"DEL}", 0x2E},
      {"del}", 0x2E},
      {"DELETE}", 0x2E},
      {"DEL", 0x2E},  // the text ends inside the braces
      {"F1}", 0x70},
      {"F10}", 0x79},
      {"f12}", 0x7B},
      {"F2}", 0x71},
      {"F13}", 0x7C},
      {"F24}", 0x87},
      {"ENTER}", 0x0D},
      {"RETURN}", 0x0D},
      {"END}", 0x23},
      {"ESCAPE}", 0x1B},
      {"TAB}", 0x09},
      {"BACKSPACE}", 0x08},
      {"BKSP}", 0x08},
      {"PAUSE}", 0x13},
      {"HOME}", 0x24},
      {"PRIOR}", 0x21},
      {"PGUP}", 0x21},
      {"PAGEUP}", 0x21},
      {"NEXT}", 0x22},
      {"PAGEDOWN}", 0x22},
      {"pgdn}", 0x22},
      {"UP}", 0x26},
      {"DOWN}", 0x28},
      {"LEFT}", 0x25},
      {"RIGHT}", 0x27},
      {"INSERT}", 0x2D},
      {"HELP}", 0x2F},
      {"SEL}", 0x29},
      {"EXECUTE}", 0x2B},
      {"PRINTSCREEN}", 0x2C},
      {"PRTSC}", 0x2C},
      {"SNAPSHOT}", 0x2C},
      {"KP0}", 0x60},
      {"kp9}", 0x69},
      {"KP*}", 0x6A},
      {"KP+}", 0x6B},
      {"KP/}", 0x6F},
      {"KP-}", 0x6D},
      {"KP.}", 0x6E},
      {"CAPSLOCK}", 0x14},
      {"CL}", 0x14},
      {"NUMLOCK}", 0x90},
      {"NL}", 0x90},
      {"SCROLLLOCK}", 0x91},
      {"SCRL}", 0x91},
      {"SL}", 0x91},
      {"CONTROL}", 0x11},
      {"CTRL}", 0x11},
      {"ALT}", 0x12},
      {"SHIFT}", 0x10},
      // No entry: Shift.
      {"XYZ}", 0x10},
      {"DE}", 0x10},
      {"BS}", 0x10},
      {"}", 0x10},
      {"", 0x10},
      // The end mark also takes the character 32 above it, so "DEL`" reads
      // on into the slot's padding and is no DEL.
      {"DEL`}", 0x10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookUpKeyName(c.text), c.virtual_key) << c.text;
  }
}

}  // namespace
}  // namespace brisquel
