// EXECUTE and RUN.
#include "commands/windows/program_commands.h"

#include <array>
#include <string>

#include "base/text.h"
#include "host/program_loader.h"
#include "host/trace_records.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// Maps a how-word to a show state. ShowStateOfHowWord compares the whole of word with the cut
// input, so an entry longer or shorter than three characters would never match.
struct HowWord {
  std::string_view word;  // its first three characters
  ShowCommand show;
};

constexpr std::array<HowWord, 4> kHowWords = {{
    {"WIN", ShowCommand::kShow},
    {"MAX", ShowCommand::kShowMaximized},
    {"MIN", ShowCommand::kMinimize},
    {"HID", ShowCommand::kHide},
}};

void RecordStart(Trace& trace, std::string_view command_line, ShowCommand show,
                 const StartResult& result) {
  if (!result.started) {
    std::string what = "start " + QuoteForTrace(command_line) + " failed";
    // The reason is appended only when the loader gives one, so a failure without a reason ends at
    // "failed" with no dangling colon.
    if (!result.reason.empty()) what += ": " + result.reason;
    trace.Record("program", what);
    return;
  }
  std::string what = "start " + QuoteForTrace(command_line) +
                     " show=" + std::to_string(static_cast<int>(show));
  // A program the built-in desktop stands in for has no process.
  if (result.pid > 0) what += " pid=" + std::to_string(result.pid);
  trace.Record("program", what);
}

}  // namespace

ShowCommand ShowStateOfHowWord(std::string_view word) {
  // The cut counts characters, not bytes, so a multi-byte letter is not split. MAXIMIZED becomes
  // MAX and matches, while MA stays MA and falls through to kShow.
  std::string_view start = word.substr(0, Utf8Offset(word, 3));
  for (const HowWord& how : kHowWords) {
    if (EqualsIgnoreCase(how.word, start)) return how.show;
  }
  return ShowCommand::kShow;
}

ResultCode ExecuteCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!statement.Is(0, ArgumentKind::kString)) return kInvalidParameter;
  std::string_view command_line = machine.atoms.Name(statement.Atom(0));
  if (command_line.empty()) return kEmptyString;
  // This default differs from the one for an unknown word: no bare word gives kShowNormal, but
  // FULL gives kShow. A quoted or numeric second argument is ignored, not refused.
  ShowCommand show = ShowCommand::kShowNormal;
  if (statement.Is(1, ArgumentKind::kBareWord)) {
    show = ShowStateOfHowWord(machine.atoms.Name(statement.Atom(1)));
  }
  StartResult result = machine.host.programs.Start(command_line, show);
  // Recording comes before the failure return, so that a failed start leaves its trace record too.
  RecordStart(machine.host.trace, command_line, show, result);
  if (!result.started) return kDosError;
  machine.host.desktop.ExpectProgramWindow(result.pid, show);
  return kSuccess;
}

}  // namespace brisquel
