// The string keywords: pieces of a text (RIGHT, LEFT, MID), case (UPPERCASE,
// LOWERCASE), one character (ANSI), and texts the system gives (window
// titles, directories, processor and mode, command line, time and date, lock
// lights, a temporary file name).
#include "interp/string_keywords.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "base/text.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/result_code.h"
#include "interp/window_lookup.h"

namespace brisquel {

namespace {

// Counts, lengths and positions are in characters, not bytes.
std::string_view ValueFrom(const std::string& out, size_t base) {
  return std::string_view(out).substr(base);
}

// Keeps `count` characters of the value from character `first` on.
void KeepChars(std::string* out, size_t base, size_t first, size_t count) {
  const std::string_view value = ValueFrom(*out, base);
  const size_t begin = Utf8Offset(value, first);
  const size_t end = begin + Utf8Offset(value.substr(begin), count);
  out->resize(base + end);
  out->erase(base, begin);
}

// A negative count gives the empty text, so results never leave the text.
bool Left(Machine&, std::string* out, size_t base, const int32_t* numbers) {
  const int32_t n = numbers[0];
  KeepChars(out, base, 0, n < 0 ? 0 : static_cast<size_t>(n));
  return true;
}

bool Right(Machine&, std::string* out, size_t base, const int32_t* numbers) {
  const int32_t n = numbers[0];
  const size_t length = CountUtf8Chars(ValueFrom(*out, base));
  if (n < 0) {
    KeepChars(out, base, 0, 0);
  } else if (static_cast<size_t>(n) < length) {
    KeepChars(out, base, length - n, static_cast<size_t>(n));
  }
  return true;
}

// A start below 1 counts as 1.
bool Mid(Machine&, std::string* out, size_t base, const int32_t* numbers) {
  const size_t start = numbers[0] < 1 ? 1 : static_cast<size_t>(numbers[0]);
  const size_t count = numbers[1] < 0 ? 0 : static_cast<size_t>(numbers[1]);
  KeepChars(out, base, start - 1, count);
  return true;
}

void ConvertCase(std::string* out, size_t base,
                 std::string (*convert)(std::string_view)) {
  const std::string converted = convert(ValueFrom(*out, base));
  out->resize(base);
  out->append(CutUtf8(converted, kMaxTextBytes));
}

bool Upper(Machine&, std::string* out, size_t base, const int32_t*) {
  ConvertCase(out, base, Utf8Upper);
  return true;
}

bool Lower(Machine&, std::string* out, size_t base, const int32_t*) {
  ConvertCase(out, base, Utf8Lower);
  return true;
}

// The Windows-1252 character of code n as UTF-8; -1 stands for 255 and 0
// for no character at all.
bool Ansi(Machine&, std::string* out, size_t, const int32_t* numbers) {
  int32_t n = numbers[0];
  if (n < -1 || n > 255) return false;
  if (n == -1) n = 255;
  if (n != 0) {
    const char byte = static_cast<char>(n);
    out->append(Windows1252ToUtf8(std::string_view(&byte, 1)));
  }
  return true;
}

// A window's text as the keywords report it: at most 254 bytes.
constexpr size_t kWindowTextBytes = 254;

void AppendTitle(Desktop& desktop, WindowHandle window, std::string* out) {
  if (window == 0) return;
  out->append(CutUtf8(desktop.WindowText(window), kWindowTextBytes));
}

bool ActiveWindowTitle(Machine& machine, std::string* out, size_t,
                       const int32_t*) {
  Desktop& desktop = machine.host.desktop;
  AppendTitle(desktop, desktop.ActiveWindow(), out);
  return true;
}

bool FocusWindowText(Machine& machine, std::string* out, size_t,
                     const int32_t*) {
  Desktop& desktop = machine.host.desktop;
  AppendTitle(desktop, desktop.FocusWindow(), out);
  return true;
}

bool WindowsDirectory(Machine& machine, std::string* out, size_t,
                      const int32_t*) {
  out->append(machine.host.system.WindowsDirectory());
  return true;
}

bool SystemDirectory(Machine& machine, std::string* out, size_t,
                     const int32_t*) {
  out->append(machine.host.system.SystemDirectory());
  return true;
}

bool Processor(Machine& machine, std::string* out, size_t, const int32_t*) {
  struct Name {
    uint16_t flag;
    std::string_view text;
  };
  // Tested in this order: a system may set more than one flag.
  static constexpr std::array<Name, 5> kNames = {{
      {win_flags::k8086, "8086"},
      {win_flags::k80186, "80186"},
      {win_flags::k286, "80286"},
      {win_flags::k386, "80386"},
      {win_flags::k486, "80486"},
  }};
  const uint16_t flags = machine.host.system.WinFlags();
  for (const Name& name : kNames) {
    if (flags & name.flag) {
      out->append(name.text);
      return true;
    }
  }
  out->append("Undefined");
  return true;
}

bool Mode(Machine& machine, std::string* out, size_t, const int32_t*) {
  const uint16_t flags = machine.host.system.WinFlags();
  if (flags & win_flags::kEnhanced) {
    out->append("386 Enhanced mode");
  } else if (flags & win_flags::kStandard) {
    out->append("Standard mode");
  } else {
    out->append("Real mode");
  }
  return true;
}

bool Parameters(Machine& machine, std::string* out, size_t, const int32_t*) {
  out->append(CutUtf8(machine.command_line, kMaxTextBytes));
  return true;
}

bool CurrentDirectory(Machine& machine, std::string* out, size_t,
                      const int32_t*) {
  out->append(machine.host.files.CurrentDirectory());
  return true;
}

// 12-hour clock: 0:30 is 12:30:00 AM, 12:05 is 12:05:00 PM.
bool Time(Machine& machine, std::string* out, size_t, const int32_t*) {
  const LocalTime now = machine.host.clock.Now();
  const int hour = now.hour % 12 == 0 ? 12 : now.hour % 12;
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, now.minute,
                    now.second, now.hour < 12 ? "AM" : "PM");
  out->append(text, static_cast<size_t>(length));
  return true;
}

// Month/day/year, two digits each.
bool Date(Machine& machine, std::string* out, size_t, const int32_t*) {
  const LocalTime now = machine.host.clock.Now();
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month, now.day,
                    (now.year % 100 + 100) % 100);
  out->append(text, static_cast<size_t>(length));
  return true;
}

bool Lights(Machine& machine, std::string* out, size_t, const int32_t*) {
  const KeyLights lights = machine.host.keyboard.Lights();
  out->push_back(lights.caps ? 'C' : ' ');
  out->push_back(lights.num ? 'N' : ' ');
  out->push_back(lights.scroll ? 'S' : ' ');
  return true;
}

// The clipboard gives no value inside an expression; GetClipboard reads it.
bool Clipboard(Machine&, std::string*, size_t, const int32_t*) {
  return false;
}

// The system creates the file to make the name unique, and it stays: while
// an empty file of ours holds the name, nobody else can put a file or a
// link there before the script writes it. A name that cannot be had is an
// error rather than an empty text.
bool TempFileName(Machine& machine, std::string* out, size_t, const int32_t*) {
  const std::string name = machine.host.system.CreateTempFile("BSQ");
  if (name.empty()) return false;
  out->append(name);
  return true;
}

using Args = KeywordArguments;

constexpr std::array<StringKeyword, 19> kKeywords = {{
    {"RIGHT", Args::kTextAndNumber, Right},
    {"LEFT", Args::kTextAndNumber, Left},
    {"MID", Args::kTextAndNumbers, Mid},
    {"ACTIVEWINDOW", Args::kNone, ActiveWindowTitle},
    {"WINDIRECTORY", Args::kNone, WindowsDirectory},
    {"SYSDIRECTORY", Args::kNone, SystemDirectory},
    {"ANSI", Args::kNumber, Ansi},
    {"UPPERCASE", Args::kText, Upper},
    {"LOWERCASE", Args::kText, Lower},
    {"CPU", Args::kNone, Processor},
    {"MODE", Args::kNone, Mode},
    {"PARAMETERS", Args::kNone, Parameters},
    {"GETDIRECTORY", Args::kNone, CurrentDirectory},
    {"TIME", Args::kNone, Time},
    {"DATE", Args::kNone, Date},
    {"LEDS", Args::kNone, Lights},
    {"CLIPBOARD", Args::kNone, Clipboard},
    {"TEMPFILENAME", Args::kNone, TempFileName},
    {"ACTIVECHILD", Args::kNone, FocusWindowText},
}};

}  // namespace

std::span<const StringKeyword> StringKeywords() {
  return kKeywords;
}

const StringKeyword* FindStringKeyword(std::string_view text) {
  if (text.empty()) return nullptr;
  for (const StringKeyword& keyword : kKeywords) {
    if (!IsLetterIgnoringCase(text[0], keyword.name[0])) continue;
    if (StartsWithIgnoreCase(text, keyword.name)) return &keyword;
  }
  return nullptr;
}

}  // namespace brisquel
