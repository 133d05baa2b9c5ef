/*
 * Reads and writes single profile entries for GETENTRY and SETENTRY. Both fill a ProfileRequest in
 * two steps, first the three required texts and then the optional file, and put their own check of
 * the third argument between the steps. Only a complete request reaches the profile service. A
 * value read is cut to size and stored in the script's variable, while a write reports just
 * success or failure.
 */
#include "commands/system/profile_commands.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "host/profiles.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// The profile service answers into a buffer of 255 bytes with its NUL.
constexpr size_t kMaxValueBytes = kMaxTextBytes - 1;

// The texts both commands take; `value` is the third argument's text.
struct ProfileRequest {
  std::string section;
  std::string entry;
  // Used by SETENTRY alone; for GETENTRY the third argument is the place to store into.
  std::string value;
  std::string file;  // empty: WIN.INI
};

ResultCode ReadProfileArguments(const Machine& machine,
                                const Statement& statement,
                                ProfileRequest* request) {
  if (statement.argCount < 3) return kMissingParameter;
  // Covers every argument given, so a number in fifth place is refused although its text is never
  // read.
  for (int i = 0; i < statement.argCount; ++i) {
    if (!statement.Is(i, ArgumentKind::kString)) return kInvalidParameter;
  }
  auto text = [&](int i) {
    return std::string(machine.atoms.Name(statement.Atom(i)));
  };
  request->section = text(0);
  request->entry = text(1);
  request->value = text(2);
  // An empty value is let through here, since the variable given to GETENTRY may well be empty.
  if (request->section.empty() || request->entry.empty()) return kEmptyString;
  return kSuccess;
}

// The fourth argument, when given, must name a file.
ResultCode ReadProfileFile(const Machine& machine, const Statement& statement,
                           ProfileRequest* request) {
  if (statement.argCount < 4) return kSuccess;
  request->file = machine.atoms.Name(statement.Atom(3));
  // An empty name must not pass, because an empty file in the request already means WIN.INI.
  return request->file.empty() ? kEmptyString : kSuccess;
}

}  // namespace

ResultCode GetEntryCommand(Machine& machine, Statement& statement) {
  ProfileRequest request;
  ResultCode read = ReadProfileArguments(machine, statement, &request);
  if (read != kSuccess) return read;
  const uint16_t type = statement.argVarType[2];
  // A literal text passes the String check above, but there is no variable behind it to store
  // into.
  if (type != var_type::kString && type != var_type::kStringElement) {
    return kInvalidParameter;
  }
  read = ReadProfileFile(machine, statement, &request);
  if (read != kSuccess) return read;
  std::string value = machine.host.profiles.GetString(
      request.file, request.section, request.entry, "");
  // The result of the store becomes the command's result.
  return machine.vars.StoreStringResult(type, statement.argVarIndex[2],
                                        CutUtf8(value, kMaxValueBytes));
}

ResultCode SetEntryCommand(Machine& machine, Statement& statement) {
  ProfileRequest request;
  ResultCode read = ReadProfileArguments(machine, statement, &request);
  if (read != kSuccess) return read;
  // Comes before the file is read, but an empty value and an empty file name give the same code.
  if (request.value.empty()) return kEmptyString;
  read = ReadProfileFile(machine, statement, &request);
  if (read != kSuccess) return read;
  bool written = machine.host.profiles.WriteString(
      request.file, request.section, request.entry, request.value);
  return written ? kSuccess : kCommandFailed;
}

}  // namespace brisquel
