// The messages the runner shows for result codes.
#include "interp/result_code.h"

#include <array>

namespace brisquel {

namespace {

// Which of the runner's two dialogs knows a code's message.
enum class Stage { kParse, kCommand, kBoth };

// Ties a code to its text and to the dialog that may show it. The text is a view of a string
// literal, so it stays valid for the whole run and can be handed out without a copy.
struct CodeMessage {
  ResultCode code;
  Stage stage;
  std::string_view message;
};

// The array size follows from the rows, so adding a message needs no count changed. Codes 7 and
// 999 have no row, which is what sends them down the fatal path.
constexpr std::array kMessages = {
    CodeMessage{kUnknownCommand, Stage::kParse, "Unknown command"},
    CodeMessage{kParameterError, Stage::kParse, "Parameter error"},
    CodeMessage{kDivideByZero, Stage::kParse, "Divide by zero error"},
    CodeMessage{kRemainderByZero, Stage::kParse, "Remainder by zero error"},
    // Also FOR's, for a 16-bit loop variable that cannot reach its end.
    CodeMessage{kOverflow, Stage::kBoth, "Overflow error"},
    CodeMessage{kOutOfMemory, Stage::kParse, "Out of memory error"},
    CodeMessage{kMissingBracket, Stage::kParse, "Missing ']' on array"},
    CodeMessage{kExpectedEqualSign, Stage::kBoth,
                "Expected to find an equal sign for the equation begun"},
    CodeMessage{kNotValidEquation, Stage::kBoth,
                "Not a valid equation specified"},
    CodeMessage{kMissingParameter, Stage::kCommand, "Missing parameter(s)"},
    CodeMessage{kInvalidParameter, Stage::kCommand, "Invalid parameter(s)"},
    CodeMessage{kEmptyString, Stage::kCommand,
                "An empty string was used for a parameter which requires a "
                "non-empty string"},
    CodeMessage{kNoSuchLabel, Stage::kCommand, "No such label error"},
    CodeMessage{kCommandFailed, Stage::kCommand, "Command failed"},
    CodeMessage{kStringStorage, Stage::kCommand,
                "Data string storage allocation error"},
    CodeMessage{kNoWindowWithTitle, Stage::kCommand,
                "No window exists with the title specified"},
    CodeMessage{kNoSuchMenu, Stage::kCommand,
                "No such menu exists as specified"},
    CodeMessage{kCannotUse, Stage::kCommand,
                "You cannot use the command specified"},
    CodeMessage{kNoWindowWithHandle, Stage::kCommand,
                "No window exists with the handle specified"},
    CodeMessage{kDosError, Stage::kCommand, "A DOS error has occurred"},
    CodeMessage{kCalledFileTooLarge, Stage::kCommand,
                "File called is too large"},
    CodeMessage{kForNesting, Stage::kCommand,
                "Maximum number of nested FORs (10) has been exceeded"},
    CodeMessage{kNextWithoutFor, Stage::kCommand,
                "No FOR loop in progress for NEXT"},
    CodeMessage{kMissingNext, Stage::kCommand, "Missing NEXT for BREAK"},
    CodeMessage{kBreakWithoutFor, Stage::kCommand,
                "No FOR loop in progress for BREAK"},
    CodeMessage{kInvalidKeyOption, Stage::kCommand,
                "Invalid key option specified"},
    CodeMessage{kBufferAllocation, Stage::kCommand,
                "Not enough memory to allocate buffer"},
    CodeMessage{kCreateWindowFailed, Stage::kCommand,
                "The CreateWindow command was unable to create a new window"},
    CodeMessage{kInvalidBitmap, Stage::kCommand,
                "The file specified is not a valid bitmap file"},
    CodeMessage{kDdeFailure, Stage::kCommand, "DDE is not operating properly"},
    CodeMessage{kNetworkError, Stage::kCommand, "A network error has occurred"},
    CodeMessage{kNotMdi, Stage::kCommand, "Not an MDI application error"},
};

// Callers pass kParse or kCommand; kBoth is meant for rows, and asking for it would find only rows
// marked that way. Code 516 is marked kBoth and is found for either dialog, while 517 is a parse
// row and comes back empty for kCommand.
std::string_view Lookup(ResultCode code, Stage wanted) {
  for (const CodeMessage& entry : kMessages) {
    // A row of the wrong stage does not end the search either, so a code could have a separate row
    // for each dialog.
    if (entry.code != code) continue;
    if (entry.stage == wanted || entry.stage == Stage::kBoth) {
      return entry.message;
    }
  }
  // Empty means no message for this stage, so a row's text must not itself be empty.
  return {};
}

}  // namespace

// The result is never empty. ReportCommandFailure in the runner relies on this choice for a nested
// command that failed to parse: with 517 it shows "Out of memory error" and offers to continue,
// where the command lookup would lead to the fatal dialog.
std::string_view ParseErrorMessage(ResultCode code) {
  std::string_view message = Lookup(code, Stage::kParse);
  return message.empty() ? std::string_view("Undefined error") : message;
}

std::string_view CommandErrorMessage(ResultCode code) {
  // No fallback text is put in here, because the runner takes an empty view as the sign to end the
  // job. A new command code without a row is therefore fatal unless a trap catches it first.
  return Lookup(code, Stage::kCommand);
}

}  // namespace brisquel
