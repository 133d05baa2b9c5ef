/*
 * Turns the statement's arguments into flags, two texts and up to two result variables, runs the
 * file dialog with them and stores what comes back. All arguments are read before the dialog is
 * shown, so a bad one stops the command without bothering the user. The texts travel both ways:
 * the title goes in where the bare name comes out, and the file types where the full path comes
 * out.
 */
#include "commands/windows/commfilebox.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/arguments.h"
#include "commands/windows/file_dialog_routine.h"
#include "interp/machine.h"

namespace brisquel {
namespace {

struct ResultVariable {
  // Stays false when the script did not ask for this result; Store then succeeds without touching
  // a variable.
  bool named = false;
  uint16_t type = 0;
  uint16_t index = 0;
};

struct CommFileBoxRequest {
  // No word clears these two flags, so a missing string means an empty title or type list, not the
  // routine's own defaults.
  int flags = file_dialog::kCallerTitle | file_dialog::kCallerFileTypes;
  std::string file_types;
  std::string title;
  int strings = 0;
  ResultVariable full_path;  // FILENAME
  ResultVariable bare_name;  // PATHNAME
};

// A word and, for FILENAME and PATHNAME, the variable after it; `i` is left
// on the last argument used.
ResultCode ReadWord(const Machine& machine, const Statement& statement, int* i,
                    CommFileBoxRequest* request) {
  uint16_t atom = statement.Atom(*i);
  if (atom == 0) return kStringStorage;
  std::string_view word = machine.atoms.Name(atom);
  if (EqualsIgnoreCase(word, "OPEN")) {
    request->flags &= ~file_dialog::kSaveAs;
  } else if (EqualsIgnoreCase(word, "SAVE")) {
    request->flags |= file_dialog::kSaveAs;
  } else if (EqualsIgnoreCase(word, "READONLY")) {
    request->flags |= file_dialog::kReadOnlyBox;
  } else {
    int next = *i + 1;
    if (next >= statement.argCount ||
        !IsStringVariable(statement.argVarType[next])) {
      return kInvalidParameter;
    }
    ResultVariable* target = nullptr;
    if (EqualsIgnoreCase(word, "FILENAME")) target = &request->full_path;
    if (EqualsIgnoreCase(word, "PATHNAME")) target = &request->bare_name;
    if (target == nullptr) return kInvalidParameter;
    *target = {true, statement.argVarType[next], statement.argVarIndex[next]};
    *i = next;
  }
  return kSuccess;
}

ResultCode ReadArguments(const Machine& machine, const Statement& statement,
                         CommFileBoxRequest* request) {
  for (int i = 0; i < statement.argCount; ++i) {
    if (statement.Is(i, ArgumentKind::kBareWord)) {
      ResultCode code = ReadWord(machine, statement, &i, request);
      if (code != kSuccess) return code;
    } else if (statement.Is(i, ArgumentKind::kString)) {
      if (request->strings == 2) return kInvalidParameter;
      // Position among the strings decides: the first is the type list, the second the title,
      // whatever words stand between them. A title alone would be taken as types.
      std::string& target =
          request->strings == 0 ? request->file_types : request->title;
      target = machine.atoms.Name(statement.Atom(i));
      ++request->strings;
    } else {
      return kInvalidParameter;
    }
  }
  return kSuccess;
}

ResultCode Store(Machine& machine, const ResultVariable& variable,
                 std::string_view text) {
  if (!variable.named) return kSuccess;
  ResultCode code = machine.vars.StoreStringResult(
      variable.type, variable.index, CutUtf8(text, kMaxTextBytes));
  return code == kSuccess ? kSuccess : kOutOfMemory;
}

}  // namespace

ResultCode CommFileBoxCommand(Machine& machine, Statement& statement) {
  CommFileBoxRequest request;
  ResultCode code = ReadArguments(machine, statement, &request);
  if (code != kSuccess) return code;
  std::string name = request.title;
  std::string path = request.file_types;
  bool chosen = RunFileDialog(machine.host.dialogs, request.flags, &name,
                              &path) == file_dialog::kChosen;
  // After a cancel, path can still hold the type list that went in, and that must not reach the
  // script's variable.
  if (!chosen) {
    name.clear();
    path.clear();
  }
  // The full path is stored last, so it wins if both words name the same variable. A failure here
  // leaves the FILENAME variable as it was.
  code = Store(machine, request.bare_name, name);
  if (code != kSuccess) return code;
  return Store(machine, request.full_path, path);
}

}  // namespace brisquel
