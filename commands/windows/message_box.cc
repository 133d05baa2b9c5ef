/*
 * Turns a message box statement into text, caption and style bits, shows the box and, for the
 * asking commands, stores the pressed button in a script variable. The variant picks a default
 * style, which option words then change group by group while strings fill text and caption.
 * Arguments are read in full before the dialog opens, so a bad one means no box and no change to
 * the variable. STOP goes the same way and then ends the job.
 */
#include "commands/windows/message_box.h"

#include <array>
#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/arguments.h"
#include "host/dialogs.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

struct OptionWord {
  std::string_view word;
  uint16_t group;  // the style bits the word replaces
  uint16_t value;
};

constexpr std::array<OptionWord, 14> kOptionWords = {{
    {"OK", mb::kButtonMask, mb::kOk},
    {"OKCANCEL", mb::kButtonMask, mb::kOkCancel},
    {"YESNO", mb::kButtonMask, mb::kYesNo},
    {"YESNOCANCEL", mb::kButtonMask, mb::kYesNoCancel},
    {"RETRYCANCEL", mb::kButtonMask, mb::kRetryCancel},
    {"ABORTRETRYIGNORE", mb::kButtonMask, mb::kAbortRetryIgnore},
    {"INFO", mb::kIconMask, mb::kIconInformation},
    {"EXCLAMATION", mb::kIconMask, mb::kIconExclamation},
    {"QUESTION", mb::kIconMask, mb::kIconQuestion},
    {"STOP", mb::kIconMask, mb::kIconStop},
    {"NOICON", mb::kIconMask, 0},
    {"DEF1", mb::kDefButtonMask, mb::kDefButton1},
    {"DEF2", mb::kDefButtonMask, mb::kDefButton2},
    {"DEF3", mb::kDefButtonMask, mb::kDefButton3},
}};

struct BoxCommand {
  BoxVariant variant;
  uint16_t default_style;
  bool asks;  // the first argument is the result variable
};

constexpr std::array<BoxCommand, 5> kBoxCommands = {{
    {BoxVariant::kAlert, mb::kOk | mb::kIconExclamation, false},
    {BoxVariant::kAsk, mb::kYesNo | mb::kIconQuestion, true},
    {BoxVariant::kQuery, mb::kOkCancel | mb::kIconQuestion, true},
    {BoxVariant::kMessage, mb::kOk, false},
    {BoxVariant::kStop, mb::kOk | mb::kIconStop, false},
}};

// The fallback calls itself with kMessage, and this ends only because the table has a row for it;
// removing that row would make the recursion endless.
const BoxCommand& FindBoxCommand(BoxVariant variant) {
  for (const BoxCommand& entry : kBoxCommands) {
    if (entry.variant == variant) return entry;
  }
  // Anything else shows the plainest box, MESSAGE's.
  return FindBoxCommand(BoxVariant::kMessage);
}

const OptionWord* FindOptionWord(std::string_view word) {
  for (const OptionWord& option : kOptionWords) {
    if (EqualsIgnoreCase(option.word, word)) return &option;
  }
  return nullptr;
}

// Handle variables, scalar or element, fall to the default and are refused.
bool IsAnswerVariable(uint16_t type) {
  switch (type) {
    case var_type::kInteger:
    case var_type::kLong:
    case var_type::kString:
    case var_type::kIntegerElement:
    case var_type::kLongElement:
    case var_type::kStringElement: return true;
    default: return false;
  }
}

struct BoxContents {
  std::string text;
  std::string caption;
  uint16_t style = 0;
};

// Reads the strings and option words from argument `first` on.
ResultCode ReadBoxArguments(const Machine& machine, const Statement& statement,
                            int first, BoxContents* box) {
  int strings = 0;
  for (int i = first; i < statement.argCount; ++i) {
    switch (statement.argKind[i]) {
      case ArgumentKind::kBareWord: {
        std::string_view word = machine.atoms.Name(statement.Atom(i));
        // An empty name means the word's text could not be read, which is reported apart from a
        // misspelt word.
        if (word.empty()) return kStringStorage;
        const OptionWord* option = FindOptionWord(word);
        if (option == nullptr) return kInvalidParameter;
        // Clearing the group first lets a later word replace an earlier one or the default. ALERT
        // starts at 0x30; QUESTION replaces the icon bits and gives 0x20, then YESNO sets the
        // buttons and gives 0x24.
        box->style = (box->style & ~option->group) | option->value;
        break;
      }
      case ArgumentKind::kString: {
        // The first string is the text and the second the caption, wherever option words stand
        // between them; a third is refused.
        if (strings == 2) return kInvalidParameter;
        std::string& target = strings == 0 ? box->text : box->caption;
        target = machine.atoms.Name(statement.Atom(i));
        ++strings;
        break;
      }
      default: return kInvalidParameter;
    }
  }
  return kSuccess;
}

ResultCode StoreAnswer(Machine& machine, uint16_t type, uint16_t index,
                       DialogButton button) {
  if (!IsStringVariable(type)) {
    machine.vars.WriteNumber(type, index, static_cast<int32_t>(button));
    return kSuccess;
  }
  // Returning before the store leaves the string variable as it was.
  if (button == DialogButton::kFailed) return kInternalFailure;
  return machine.vars.StoreStringResult(type, index, ButtonWord(button));
}

}  // namespace

ResultCode MessageBoxCommand(Machine& machine, Statement& statement) {
  if (statement.argCount == 0) return kMissingParameter;
  const BoxCommand& command = FindBoxCommand(statement.As<BoxVariant>());
  BoxContents box;
  box.style = command.default_style;
  int first = 0;
  if (command.asks) {
    // argCount is at least 1 here, so entry 0 exists. Checking the type now spares the user a
    // question whose answer could not be stored.
    if (!IsAnswerVariable(statement.argVarType[0])) return kInvalidParameter;
    first = 1;
  }
  ResultCode read = ReadBoxArguments(machine, statement, first, &box);
  if (read != kSuccess) return read;
  DialogButton button =
      machine.host.dialogs.MessageBox(box.text, box.caption, box.style);
  if (!command.asks) return kSuccess;
  return StoreAnswer(machine, statement.argVarType[0], statement.argVarIndex[0],
                     button);
}

// The result is held until the job has been ended, so a STOP with bad arguments ends the job too
// and still reports its error.
ResultCode StopCommand(Machine& machine, Statement& statement) {
  const ResultCode result = MessageBoxCommand(machine, statement);
  // The box may fail to show; the job ends after it all the same.
  machine.EndJob();
  return result;
}

}  // namespace brisquel
