#include "commands/system/key_names.h"

#include <array>

#include "host/keyboard.h"

namespace brisquel {

namespace {

// Each name ends at this mark; a text character that differs from it ends
// a match.
constexpr char kNameEnd = '@';

struct KeyName {
  std::string_view name;  // in capitals
  uint8_t virtual_key;
};

// The order matters: matching takes the first name that is a prefix of the
// text, so the two-digit function keys stand before F1 and F2.
constexpr std::array<KeyName, kKeyNameCount> kKeyNameTable = {{
    {"DEL", 0x2E},      {"PAUSE", 0x13},   {"BACK", 0x08},     {"BKSP", 0x08},
    {"TAB", 0x09},      {"RETURN", 0x0D},  {"ENTER", 0x0D},    {"END", 0x23},
    {"CAP", 0x14},      {"CL", 0x14},      {"HOME", 0x24},     {"ESC", 0x1B},
    {"PRIOR", 0x21},    {"PAGEUP", 0x21},  {"PGUP", 0x21},     {"NEXT", 0x22},
    {"PAGEDOWN", 0x22}, {"PGDN", 0x22},    {"UP", 0x26},       {"DOWN", 0x28},
    {"LEFT", 0x25},     {"RIGHT", 0x27},   {"INS", 0x2D},      {"HELP", 0x2F},
    {"SEL", 0x29},      {"EXECUTE", 0x2B}, {"SNAPSHOT", 0x2C}, {"PRTSC", 0x2C},
    {"PRINT", 0x2C},    {"KP0", 0x60},     {"KP1", 0x61},      {"KP2", 0x62},
    {"KP3", 0x63},      {"KP4", 0x64},     {"KP5", 0x65},      {"KP6", 0x66},
    {"KP7", 0x67},      {"KP8", 0x68},     {"KP9", 0x69},      {"KP*", 0x6A},
    {"KP+", 0x6B},      {"KP/", 0x6F},     {"KP-", 0x6D},      {"KP.", 0x6E},
    {"F24", 0x87},      {"F23", 0x86},     {"F22", 0x85},      {"F21", 0x84},
    {"F20", 0x83},      {"F19", 0x82},     {"F18", 0x81},      {"F17", 0x80},
    {"F16", 0x7F},      {"F15", 0x7E},     {"F14", 0x7D},      {"F13", 0x7C},
    {"F12", 0x7B},      {"F11", 0x7A},     {"F10", 0x79},      {"F9", 0x78},
    {"F8", 0x77},       {"F7", 0x76},      {"F6", 0x75},       {"F5", 0x74},
    {"F4", 0x73},       {"F3", 0x72},      {"F2", 0x71},       {"F1", 0x70},
    {"NUM", 0x90},      {"NL", 0x90},      {"SCROLL", 0x91},   {"SCRL", 0x91},
    {"SL", 0x91},       {"CONTROL", 0x11}, {"CTRL", 0x11},     {"ALT", 0x12},
    {"SHIFT", 0x10},
}};

// Names fill a slot of 9 characters with their end mark and spaces.
constexpr bool NamesFitTheirSlots() {
  for (const KeyName& entry : kKeyNameTable) {
    if (entry.name.size() + 1 > 9) return false;
  }
  return true;
}
static_assert(NamesFitTheirSlots());

// A text character matches a name character when it is the same or lies
// exactly 32 above it (lower-case letters, but also '`' for the end mark,
// which then reads on into the slot's padding).
bool Matches(char text, char slot) {
  return text == slot || static_cast<unsigned char>(text) ==
                             static_cast<unsigned char>(slot) + 32;
}

char SlotChar(std::string_view name, size_t i) {
  if (i < name.size()) return name[i];
  return i == name.size() ? kNameEnd : ' ';
}

bool Takes(std::string_view name, std::string_view text) {
  for (size_t i = 0; i < 9; ++i) {
    char slot = SlotChar(name, i);
    char typed = i < text.size() ? text[i] : '\0';
    if (!Matches(typed, slot)) return slot == kNameEnd;
  }
  return false;
}

}  // namespace

uint8_t LookUpKeyName(std::string_view text) {
  for (const KeyName& entry : kKeyNameTable) {
    if (Takes(entry.name, text)) return entry.virtual_key;
  }
  return vk::kShift;
}

}  // namespace brisquel
