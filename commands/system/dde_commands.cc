/*
 * Carries out one DDE transaction per command over the host's channel. Each handler has ReadNames
 * check the arguments and copy the three texts, returns its error before the channel is used, and
 * turns the channel's answer into a result code with Answered. Only the peek handler writes back
 * to the script, and only when the conversation was opened.
 */
#include "commands/system/dde_commands.h"

#include <array>
#include <string>
#include <string_view>

#include "base/text.h"
#include "host/app_channel.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// Service, topic, and the command text or item.
using Names = std::array<std::string, 3>;

// What ReadNames demands of the fourth argument; kNone also lowers the required count to three.
enum class Fourth { kNone, kText, kStringVariable };

// The checks all three make, in their order: count, kinds, empty texts.
ResultCode ReadNames(Machine& machine, const Statement& statement,
                     Fourth fourth, Names* names) {
  const int needed = fourth == Fourth::kNone ? 3 : 4;
  if (statement.argCount < needed) return kMissingParameter;
  for (int i = 0; i < 3; ++i) {
    if (!statement.Is(i, ArgumentKind::kString)) return kInvalidParameter;
  }
  if (fourth == Fourth::kText && !statement.Is(3, ArgumentKind::kString)) {
    return kInvalidParameter;
  }
  // The target is judged by its variable type, so a text that merely reads "$A" is refused.
  if (fourth == Fourth::kStringVariable &&
      statement.argVarType[3] != var_type::kString &&
      statement.argVarType[3] != var_type::kStringElement) {
    return kInvalidParameter;
  }
  // A second loop, so that a wrong kind in a later argument wins over an empty text in an earlier
  // one.
  for (int i = 0; i < 3; ++i) {
    (*names)[i] = std::string(machine.atoms.Name(statement.Atom(i)));
    if ((*names)[i].empty()) return kEmptyString;
  }
  return kSuccess;
}

ResultCode Answered(const ChannelAnswer& answer) {
  return answer.opened ? kSuccess : kDdeFailure;
}

// What the 255-byte receive buffer keeps of a received text.
std::string_view Received(std::string_view text) {
  // Without a NUL, find gives npos and substr keeps the whole text. The NUL cut comes first, so
  // bytes behind it do not count towards the 255.
  return CutUtf8(text.substr(0, text.find('\0')), kMaxTextBytes);
}

}  // namespace

ResultCode DdeExecCommand(Machine& machine, Statement& statement) {
  Names names;
  ResultCode code = ReadNames(machine, statement, Fourth::kNone, &names);
  if (code != kSuccess) return code;
  return Answered(machine.host.channel.Execute(names[0], names[1], names[2]));
}

ResultCode DdePeekCommand(Machine& machine, Statement& statement) {
  Names names;
  ResultCode code =
      ReadNames(machine, statement, Fourth::kStringVariable, &names);
  if (code != kSuccess) return code;
  ChannelAnswer answer =
      machine.host.channel.Request(names[0], names[1], names[2]);
  if (answer.opened) {
    // Received returns a view into the temporary string of value_or, which lives only until this
    // call ends; do not keep the view in a variable.
    machine.vars.StoreStringResult(statement.argVarType[3],
                                   statement.argVarIndex[3],
                                   Received(answer.data.value_or("")));
  }
  return Answered(answer);
}

ResultCode DdePokeCommand(Machine& machine, Statement& statement) {
  Names names;
  ResultCode code = ReadNames(machine, statement, Fourth::kText, &names);
  if (code != kSuccess) return code;
  // ReadNames has checked that this is a String but not that it has content, so the data may be
  // empty.
  std::string data(machine.atoms.Name(statement.Atom(3)));
  return Answered(
      machine.host.channel.Poke(names[0], names[1], names[2], data));
}

}  // namespace brisquel
