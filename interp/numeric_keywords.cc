// The numeric keywords: facts about the active window, the screen, versions,
// the clock, windows and files by name, and the counters other commands
// leave behind.
#include "interp/numeric_keywords.h"

#include <array>

#include "base/text.h"
#include "interp/line_chars.h"
#include "interp/machine.h"
#include "interp/window_lookup.h"

namespace brisquel {

namespace {

constexpr int32_t kProgramVersion = 125;  // 1.25 in hundredths

// Every window keyword reads 0 when no window is active (the rectangle of
// nothing has no position or size, and nothing is minimised or maximised).
struct ActiveWindowFacts {
  bool exists = false;
  bool iconic = false;
  bool zoomed = false;
  // A rectangle includes both its edges, so right -1 and bottom -1 with left and top 0 give a
  // width and height of -1 - 0 + 1 = 0.
  Rect rect{0, 0, -1, -1};
};

// Asks the desktop afresh on each call, so XPOS and YPOS in one expression describe two windows if
// the active one changes between them. Handle 0 means no active window, and the defaults then
// stand.
ActiveWindowFacts ActiveFacts(Machine& machine) {
  Desktop& desktop = machine.host.desktop;
  ActiveWindowFacts facts;
  const WindowHandle window = desktop.ActiveWindow();
  if (window == 0) return facts;
  facts.exists = true;
  facts.iconic = desktop.IsIconic(window);
  facts.zoomed = desktop.IsZoomed(window);
  if (!desktop.GetWindowRect(window, &facts.rect)) facts.rect = Rect{};
  return facts;
}

int32_t IsMin(Machine& m) {
  return ActiveFacts(m).iconic ? 1 : 0;
}
int32_t IsWin(Machine& m) {
  const ActiveWindowFacts facts = ActiveFacts(m);
  // Without the test of `exists`, the defaults (neither iconic nor zoomed) would count as a normal
  // window and give 1 where there is none.
  return facts.exists && !facts.iconic && !facts.zoomed ? 1 : 0;
}
int32_t IsMax(Machine& m) {
  return ActiveFacts(m).zoomed ? 1 : 0;
}
int32_t XPos(Machine& m) {
  const ActiveWindowFacts facts = ActiveFacts(m);
  return facts.exists ? facts.rect.left : 0;
}
int32_t YPos(Machine& m) {
  const ActiveWindowFacts facts = ActiveFacts(m);
  return facts.exists ? facts.rect.top : 0;
}
int32_t Width(Machine& m) {
  const ActiveWindowFacts facts = ActiveFacts(m);
  return facts.exists ? facts.rect.Width() : 0;
}
int32_t Height(Machine& m) {
  const ActiveWindowFacts facts = ActiveFacts(m);
  return facts.exists ? facts.rect.Height() : 0;
}
int32_t ScreenWidth(Machine& m) {
  return m.host.desktop.ScreenWidth();
}
int32_t ScreenHeight(Machine& m) {
  return m.host.desktop.ScreenHeight();
}
// The program itself is one of the tasks.
int32_t NumApps(Machine& m) {
  return m.host.desktop.NumTasks() - 1;
}
int32_t BsqVer(Machine&) {
  return kProgramVersion;
}
int32_t WinVer(Machine& m) {
  return m.host.system.WindowsVersion();
}
int32_t Files(Machine& m) {
  return m.file_counter;
}
int32_t Seconds(Machine& m) {
  // The clock keywords each take their own reading, so an expression that names two can straddle a
  // change: MINUTES read at 13:07:59 and SECONDS a moment later give 7 and 0.
  return m.host.clock.Now().second;
}
int32_t Minutes(Machine& m) {
  return m.host.clock.Now().minute;
}
int32_t Hour(Machine& m) {
  return m.host.clock.Now().hour;
}
int32_t Weekday(Machine& m) {
  return m.host.clock.Now().weekday;
}
int32_t Day(Machine& m) {
  return m.host.clock.Now().day;
}
int32_t Month(Machine& m) {
  return m.host.clock.Now().month;
}
int32_t Year(Machine& m) {
  return m.host.clock.Now().year;
}
int32_t Lines(Machine& m) {
  // The counter is an unsigned 16-bit number, so widening keeps it positive: 40000 stays 40000 and
  // is then passed on as a long.
  return m.item_counter;
}
int32_t ErrVal(Machine& m) {
  return m.trap.errorCode;
}
int32_t DosVer(Machine& m) {
  return m.host.system.DosVersion();
}
int32_t ErrLine(Machine& m) {
  return m.trap.errorLine;
}

int32_t Length(Machine&, std::string_view text) {
  // Counts characters, not bytes: the six bytes of "h\xC3\xA9llo" give 5.
  return static_cast<int32_t>(CountUtf8Chars(text));
}
int32_t IsOpen(Machine& m, std::string_view text) {
  return FindWindowByTitle(m.host.desktop, text) != 0 ? 1 : 0;
}
// Only the six DOS attribute bits are reported; -1 when the file cannot be
// found.
int32_t GetAttr(Machine& m, std::string_view text) {
  const int attributes = m.host.files.GetAttributes(text);
  // The remainder keeps bits 0 to 6 and drops 0x80 and above, so 0x82 reads as 2. Testing the sign
  // first turns any negative answer into -1.
  return attributes < 0 ? -1 : attributes % 128;
}

// Row order decides between names that begin alike, because the lookup stops at the first match: a
// new name that starts with DAY must stand before DAY to be found. Names must be upper case, as
// the first-letter test compares against them directly. The size is spelled out, so a row left out
// becomes an empty one, which the check below rejects.
constexpr std::array<NumericKeyword, 27> kKeywords = {{
    {"ISMIN", IsMin, nullptr},       {"ISWIN", IsWin, nullptr},
    {"ISMAX", IsMax, nullptr},       {"XPOS", XPos, nullptr},
    {"YPOS", YPos, nullptr},         {"WIDTH", Width, nullptr},
    {"HEIGHT", Height, nullptr},     {"SCRW", ScreenWidth, nullptr},
    {"SCRH", ScreenHeight, nullptr}, {"NUMAPPS", NumApps, nullptr},
    {"BSQVER", BsqVer, nullptr},     {"WINVER", WinVer, nullptr},
    {"LENGTH", nullptr, Length},     {"FILES", Files, nullptr},
    {"SECONDS", Seconds, nullptr},   {"MINUTES", Minutes, nullptr},
    {"HOUR", Hour, nullptr},         {"WEEKDAY", Weekday, nullptr},
    {"DAY", Day, nullptr},           {"MONTH", Month, nullptr},
    {"YEAR", Year, nullptr},         {"ISOPEN", nullptr, IsOpen},
    {"LINES", Lines, nullptr},       {"ERRVAL", ErrVal, nullptr},
    {"DOSVER", DosVer, nullptr},     {"GETATTR", nullptr, GetAttr},
    {"ERRLINE", ErrLine, nullptr},
}};

constexpr bool EachRowHasOneFunction() {
  for (const NumericKeyword& keyword : kKeywords) {
    // The two tests are equal when both functions are set or both are null. ReadKeyword calls
    // `of_text` unchecked once `value` is null, so a row with neither would call through a null
    // pointer.
    if ((keyword.value == nullptr) == (keyword.of_text == nullptr)) {
      return false;
    }
  }
  return true;
}
static_assert(EachRowHasOneFunction());

}  // namespace

std::span<const NumericKeyword> NumericKeywords() {
  return kKeywords;
}

const NumericKeyword* FindNumericKeyword(std::string_view text) {
  // The loop reads text[0], which an empty view does not have.
  if (text.empty()) return nullptr;
  for (const NumericKeyword& keyword : kKeywords) {
    if (!IsLetterIgnoringCase(text[0], keyword.name[0])) continue;
    // A prefix is enough, so "widthS+1" finds WIDTH; skipping the letters left over is up to the
    // caller. The pointer leads into the constant table and stays valid for the whole run.
    if (StartsWithIgnoreCase(text, keyword.name)) return &keyword;
  }
  return nullptr;
}

}  // namespace brisquel
