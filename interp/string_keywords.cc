// The string keywords: pieces of a text (RIGHT, LEFT, MID), case (UPPERCASE,
// LOWERCASE), one character (ANSI), and texts the system gives (window
// titles, directories, processor and mode, command line, time and date, lock
// lights, a temporary file name).
#include "interp/string_keywords.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "interp/expressions.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/result_code.h"
#include "interp/text.h"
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

// The text argument of RIGHT, LEFT and MID, appended from `base`, and the
// `number_count` numbers after it, used as 16-bit values. Anything missing
// or unreadable gives 512.
int ReadTextAndNumbers(Machine& machine, std::string_view line, int pos,
                       std::string* out, int number_count, int16_t* numbers) {
  int result = AppendStringExpression(machine, line, pos, out);
  if (result >= kEndOfLine) return kParameterError;
  for (int k = 0; k < number_count; ++k) {
    if (result == kEndOfLine) return kParameterError;
    int32_t value = 0;
    int width = 0;
    result = EvalNumber(machine, line, result, &value, &width);
    if (result > kEndOfLine) return kParameterError;
    numbers[k] = static_cast<int16_t>(value);
  }
  return result;
}

// A negative count gives the empty text, so results never leave the text.
int Left(Machine& machine, std::string_view line, int pos, std::string* out) {
  const size_t base = out->size();
  int16_t n = 0;
  const int result = ReadTextAndNumbers(machine, line, pos, out, 1, &n);
  if (result > kEndOfLine) return result;
  KeepChars(out, base, 0, n < 0 ? 0 : static_cast<size_t>(n));
  return result;
}

int Right(Machine& machine, std::string_view line, int pos, std::string* out) {
  const size_t base = out->size();
  int16_t n = 0;
  const int result = ReadTextAndNumbers(machine, line, pos, out, 1, &n);
  if (result > kEndOfLine) return result;
  const size_t length = CountUtf8Chars(ValueFrom(*out, base));
  if (n < 0) {
    KeepChars(out, base, 0, 0);
  } else if (static_cast<size_t>(n) < length) {
    KeepChars(out, base, length - n, static_cast<size_t>(n));
  }
  return result;
}

// A start below 1 counts as 1.
int Mid(Machine& machine, std::string_view line, int pos, std::string* out) {
  const size_t base = out->size();
  int16_t numbers[2] = {0, 0};
  const int result = ReadTextAndNumbers(machine, line, pos, out, 2, numbers);
  if (result > kEndOfLine) return result;
  const size_t start = numbers[0] < 1 ? 1 : static_cast<size_t>(numbers[0]);
  const size_t count = numbers[1] < 0 ? 0 : static_cast<size_t>(numbers[1]);
  KeepChars(out, base, start - 1, count);
  return result;
}

int ConvertCase(Machine& machine, std::string_view line, int pos,
                std::string* out, std::string (*convert)(std::string_view)) {
  const size_t base = out->size();
  const int result = AppendStringExpression(machine, line, pos, out);
  if (result > kEndOfLine) return result;
  const std::string converted = convert(ValueFrom(*out, base));
  out->resize(base);
  out->append(CutUtf8(converted, kMaxTextBytes));
  return result;
}

int Upper(Machine& machine, std::string_view line, int pos, std::string* out) {
  return ConvertCase(machine, line, pos, out, Utf8Upper);
}

int Lower(Machine& machine, std::string_view line, int pos, std::string* out) {
  return ConvertCase(machine, line, pos, out, Utf8Lower);
}

// The Windows-1252 character of code n as UTF-8; -1 stands for 255 and 0
// for no character at all.
int Ansi(Machine& machine, std::string_view line, int pos, std::string* out) {
  int32_t n = 0;
  int width = 0;
  const int result = EvalNumber(machine, line, pos, &n, &width);
  if (result > kEndOfLine || n < -1 || n > 255) return kParameterError;
  if (n == -1) n = 255;
  if (n != 0) {
    const char byte = static_cast<char>(n);
    out->append(Windows1252ToUtf8(std::string_view(&byte, 1)));
  }
  return result;
}

// A window's text as the keywords report it: at most 254 bytes.
constexpr size_t kWindowTextBytes = 254;

void AppendTitle(Desktop& desktop, WindowHandle window, std::string* out) {
  if (window == 0) return;
  out->append(CutUtf8(desktop.WindowText(window), kWindowTextBytes));
}

int ActiveWindowTitle(Machine& machine, std::string_view, int pos,
                      std::string* out) {
  Desktop& desktop = machine.host.desktop;
  AppendTitle(desktop, desktop.ActiveWindow(), out);
  return pos;
}

int FocusWindowText(Machine& machine, std::string_view, int pos,
                    std::string* out) {
  Desktop& desktop = machine.host.desktop;
  AppendTitle(desktop, desktop.FocusWindow(), out);
  return pos;
}

int WindowsDirectory(Machine& machine, std::string_view, int pos,
                     std::string* out) {
  out->append(machine.host.system.WindowsDirectory());
  return pos;
}

int SystemDirectory(Machine& machine, std::string_view, int pos,
                    std::string* out) {
  out->append(machine.host.system.SystemDirectory());
  return pos;
}

int Processor(Machine& machine, std::string_view, int pos, std::string* out) {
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
      return pos;
    }
  }
  out->append("Undefined");
  return pos;
}

int Mode(Machine& machine, std::string_view, int pos, std::string* out) {
  const uint16_t flags = machine.host.system.WinFlags();
  if (flags & win_flags::kEnhanced) {
    out->append("386 Enhanced mode");
  } else if (flags & win_flags::kStandard) {
    out->append("Standard mode");
  } else {
    out->append("Real mode");
  }
  return pos;
}

int Parameters(Machine& machine, std::string_view, int pos, std::string* out) {
  out->append(CutUtf8(machine.commandLine, kMaxTextBytes));
  return pos;
}

int CurrentDirectory(Machine& machine, std::string_view, int pos,
                     std::string* out) {
  out->append(machine.host.files.CurrentDirectory());
  return pos;
}

// 12-hour clock: 0:30 is 12:30:00 AM, 12:05 is 12:05:00 PM.
int Time(Machine& machine, std::string_view, int pos, std::string* out) {
  const LocalTime now = machine.host.clock.Now();
  const int hour = now.hour % 12 == 0 ? 12 : now.hour % 12;
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, now.minute,
                    now.second, now.hour < 12 ? "AM" : "PM");
  out->append(text, static_cast<size_t>(length));
  return pos;
}

// Month/day/year, two digits each.
int Date(Machine& machine, std::string_view, int pos, std::string* out) {
  const LocalTime now = machine.host.clock.Now();
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%02d/%02d/%02d", now.month, now.day,
                    (now.year % 100 + 100) % 100);
  out->append(text, static_cast<size_t>(length));
  return pos;
}

int Lights(Machine& machine, std::string_view, int pos, std::string* out) {
  const KeyLights lights = machine.host.keyboard.Lights();
  out->push_back(lights.caps ? 'C' : ' ');
  out->push_back(lights.num ? 'N' : ' ');
  out->push_back(lights.scroll ? 'S' : ' ');
  return pos;
}

// The clipboard gives no value inside an expression; GetClipboard reads it.
int Clipboard(Machine&, std::string_view, int, std::string*) {
  return kParameterError;
}

// The system creates the file to make the name unique, and it stays: while
// an empty file of ours holds the name, nobody else can put a file or a
// link there before the script writes it. A name that cannot be had is an
// error rather than an empty text.
int TempFileName(Machine& machine, std::string_view, int pos,
                 std::string* out) {
  const std::string name = machine.host.system.CreateTempFile("BSQ");
  if (name.empty()) return kParameterError;
  out->append(name);
  return pos;
}

constexpr std::array<StringKeyword, 19> kKeywords = {{
    {"RIGHT", true, Right},
    {"LEFT", true, Left},
    {"MID", true, Mid},
    {"ACTIVEWINDOW", false, ActiveWindowTitle},
    {"WINDIRECTORY", false, WindowsDirectory},
    {"SYSDIRECTORY", false, SystemDirectory},
    {"ANSI", true, Ansi},
    {"UPPERCASE", true, Upper},
    {"LOWERCASE", true, Lower},
    {"CPU", false, Processor},
    {"MODE", false, Mode},
    {"PARAMETERS", false, Parameters},
    {"GETDIRECTORY", false, CurrentDirectory},
    {"TIME", false, Time},
    {"DATE", false, Date},
    {"LEDS", false, Lights},
    {"CLIPBOARD", false, Clipboard},
    {"TEMPFILENAME", false, TempFileName},
    {"ACTIVECHILD", false, FocusWindowText},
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
