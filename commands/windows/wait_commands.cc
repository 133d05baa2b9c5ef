// WAIT, FLASH and BEEP.
#include "commands/windows/wait_commands.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/windows/wait_loop.h"
#include "host/desktop.h"
#include "host/dialogs.h"
#include "interp/machine.h"
#include "interp/window_lookup.h"

namespace brisquel {

namespace {

constexpr uint32_t kFirstUnitMilliseconds = 990;
constexpr uint32_t kUnitMilliseconds = 990;
constexpr uint32_t kDosUnitMilliseconds = 90;
// One beep, and each half (on or off) of a flash.
constexpr uint32_t kAttentionStepMilliseconds = 760;
// A count argument of -1 counts as no count at all.
constexpr int32_t kNoCount = -1;

// What Wait Until watches for.
struct Condition {
  std::string_view word;
  // OPENS waits for the title to find a window; the others watch the one
  // window it found at the start and return at once when there was none.
  bool watches_title;
  bool (*met)(Desktop& desktop, WindowHandle target, std::string_view title);
  // What a wait that gives up waited for: `before` "<title>" `after`.
  std::string_view before;
  std::string_view after;
};

constexpr std::array<Condition, 5> kConditions = {{
    {"CLOSES", false,
     [](Desktop& desktop, WindowHandle window, std::string_view) {
       return !desktop.IsWindow(window);
     },
     "the window ", " to close"},
    {"OPENS", true,
     [](Desktop& desktop, WindowHandle, std::string_view title) {
       return FindWindowByTitle(desktop, title) != 0;
     },
     "a window ", " to open"},
    {"MAXIMIZES", false,
     [](Desktop& desktop, WindowHandle window, std::string_view) {
       return desktop.IsZoomed(window);
     },
     "the window ", " to be maximized"},
    {"MINIMIZES", false,
     [](Desktop& desktop, WindowHandle window, std::string_view) {
       return desktop.IsIconic(window);
     },
     "the window ", " to be minimized"},
    {"WINDOWS", false,
     [](Desktop& desktop, WindowHandle window, std::string_view) {
       return !desktop.IsZoomed(window) && !desktop.IsIconic(window);
     },
     "the window ", " to be neither maximized nor minimized"},
}};

const Condition* FindCondition(std::string_view word) {
  for (const Condition& condition : kConditions) {
    if (EqualsIgnoreCase(condition.word, word)) return &condition;
  }
  return nullptr;
}

ResultCode WaitForOk(Machine& machine) {
  machine.host.dialogs.MessageBox("Click OK to continue.", "Brisquel", mb::kOk);
  return kSuccess;
}

ResultCode WaitUnits(Machine& machine, int32_t units) {
  Desktop& desktop = machine.host.desktop;
  const uint32_t unit = desktop.IsDosApplication(desktop.ActiveWindow())
                            ? kDosUnitMilliseconds
                            : kUnitMilliseconds;
  if (units <= 0) return kSuccess;
  const uint32_t deadline = machine.host.clock.TickCount() +
                            static_cast<uint32_t>(units - 1) * unit +
                            kFirstUnitMilliseconds;
  return WaitForTick(machine, deadline, BreakTest::kWatch);
}

ResultCode WaitUntil(Machine& machine, const Statement& statement) {
  if (!statement.Is(1, ArgumentKind::kString) ||
      !statement.Is(2, ArgumentKind::kBareWord)) {
    return kInvalidParameter;
  }
  const std::string title(machine.atoms.Name(statement.Atom(1)));
  if (title.empty()) return kEmptyString;
  std::string_view word = machine.atoms.Name(statement.Atom(2));
  Desktop& desktop = machine.host.desktop;
  desktop.SetFocus(desktop.ActiveWindow());
  const WindowHandle target = FindWindowByTitle(desktop, title);
  const Condition* condition = FindCondition(word);
  if (condition == nullptr) return kInvalidParameter;
  if ((target != 0) == condition->watches_title) return kSuccess;
  const std::string what = std::string(condition->before) + "\"" + title +
                           "\"" + std::string(condition->after);
  return WaitForCondition(
      machine, [&] { return condition->met(desktop, target, title); }, what);
}

ResultCode WaitClosure(Machine& machine) {
  Desktop& desktop = machine.host.desktop;
  const WindowHandle target = desktop.ActiveWindow();
  if (target == 0 || !desktop.IsWindow(target)) return kSuccess;
  const std::string what =
      "the active window \"" + desktop.WindowText(target) + "\" to close";
  return WaitForCondition(
      machine, [&] { return !desktop.IsWindow(target); }, what);
}

void AttentionPause(Machine& machine) {
  WaitForTick(machine,
              machine.host.clock.TickCount() + kAttentionStepMilliseconds,
              BreakTest::kIgnore);
}

// The first short number that is not -1, or kNoCount.
int32_t CountArgument(const Statement& statement) {
  for (int i = 0; i < statement.argCount; ++i) {
    if (statement.Is(i, ArgumentKind::kShortNumber) &&
        statement.argValue[i] != kNoCount) {
      return statement.argValue[i];
    }
  }
  return kNoCount;
}

// The first window a title argument finds, 0 when none does; false when an
// empty title comes before that.
bool FlashTarget(Machine& machine, const Statement& statement,
                 WindowHandle* target) {
  *target = 0;
  for (int i = 0; i < statement.argCount && *target == 0; ++i) {
    if (!statement.Is(i, ArgumentKind::kString)) continue;
    std::string_view title = machine.atoms.Name(statement.Atom(i));
    if (title.empty()) return false;
    *target = FindWindowByTitle(machine.host.desktop, title);
  }
  return true;
}

ResultCode WaitForm(Machine& machine, Statement& statement) {
  if (statement.argCount == 0) return WaitForOk(machine);
  if (statement.Is(0, ArgumentKind::kShortNumber)) {
    return WaitUnits(machine, statement.argValue[0]);
  }
  if (!statement.Is(0, ArgumentKind::kBareWord)) return kInvalidParameter;
  std::string_view word = machine.atoms.Name(statement.Atom(0));
  if (EqualsIgnoreCase(word, "UNTIL")) return WaitUntil(machine, statement);
  if (EqualsIgnoreCase(word, "CLOSURE")) return WaitClosure(machine);
  return kInvalidParameter;
}

}  // namespace

// The trace shows how long each wait lasted on the host's tick count (on
// the built-in desktop that time is virtual and passes at once).
ResultCode WaitHandler(Machine& machine, Statement& statement) {
  const uint32_t start = machine.host.clock.TickCount();
  ResultCode result = WaitForm(machine, statement);
  if (result == kSuccess || result == kUserBreak) {
    const uint32_t elapsed = machine.host.clock.TickCount() - start;
    machine.host.trace.Record("time",
                              "waited " + std::to_string(elapsed) + " ms");
  }
  return result;
}

ResultCode FlashHandler(Machine& machine, Statement& statement) {
  if (statement.argCount == 0) return kMissingParameter;
  WindowHandle target = 0;
  if (!FlashTarget(machine, statement, &target)) return kSkippedLine;
  const int32_t count = CountArgument(statement);
  if (count == kNoCount) return kMissingParameter;
  Desktop& desktop = machine.host.desktop;
  if (target == 0) target = desktop.ActiveWindow();
  // Each flash is two steps, inverted then restored; the step count is a
  // 16-bit value, so very large counts flash nothing.
  const int16_t steps = static_cast<int16_t>(2 * count);
  for (int16_t i = 0; i < steps; ++i) {
    machine.host.attention.FlashWindow(target, i % 2 == 0);
    AttentionPause(machine);
  }
  return kSuccess;
}

ResultCode BeepHandler(Machine& machine, Statement& statement) {
  if (statement.argCount == 0) return kMissingParameter;
  const int32_t count = CountArgument(statement);
  for (int32_t i = 0; i < count; ++i) {
    machine.host.attention.MessageBeep(0);
    AttentionPause(machine);
  }
  return kSuccess;
}

}  // namespace brisquel
