// The network-drive commands.
#include "commands/system/network_commands.h"

#include <string>

#include "base/text.h"
#include "commands/arguments.h"
#include "host/network_drives.h"
#include "interp/machine.h"

namespace brisquel {

namespace {

// The text of argument `i`, which the caller has checked is a text.
ResultCode ReadText(const Machine& machine, const Statement& statement, int i,
                    std::string* text) {
  *text = machine.atoms.Name(statement.Atom(i));
  // Callers pass this code straight on, which makes an empty text an error wherever a text was
  // given.
  return text->empty() ? kEmptyString : kSuccess;
}

// Wipes the password's copy whichever way the command leaves.
class PasswordCopy {
 public:
  PasswordCopy() = default;
  // Copying is barred because a second object would hold the password in a second string.
  PasswordCopy(const PasswordCopy&) = delete;
  PasswordCopy& operator=(const PasswordCopy&) = delete;
  ~PasswordCopy() { WipeText(&text_); }
  // Hands out the member itself, so that ReadText fills the very string the destructor wipes.
  std::string* text() { return &text_; }

 private:
  std::string text_;
};

}  // namespace

// Checks the kinds of the two names, then reads them, and only then turns to the password. A wrong
// kind in the second argument therefore wins over an empty first one.
ResultCode NetConnectCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  if (!IsText(statement, 0) || !IsText(statement, 1)) return kInvalidParameter;
  std::string local_name, network_path;
  ResultCode read = ReadText(machine, statement, 0, &local_name);
  if (read == kSuccess) read = ReadText(machine, statement, 1, &network_path);
  if (read != kSuccess) return read;
  // Stays empty when there is no third argument, and that empty text is what the network gets as
  // "no password".
  PasswordCopy password;
  if (statement.argCount > 2) {
    if (!IsText(statement, 2)) return kInvalidParameter;
    read = ReadText(machine, statement, 2, password.text());
    if (read != kSuccess) return read;
  }
  // The order differs from the statement's: the path comes first and the local name last. Any
  // result but kOk, kNotConnected included, is an error here.
  NetResult result = machine.host.network.AddConnection(
      network_path, *password.text(), local_name);
  return result == NetResult::kOk ? kSuccess : kNetworkError;
}

ResultCode NetDisconnectCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 1) return kMissingParameter;
  if (!IsText(statement, 0)) return kInvalidParameter;
  std::string local_name;
  ResultCode read = ReadText(machine, statement, 0, &local_name);
  if (read != kSuccess) return read;
  NetResult result =
      machine.host.network.CancelConnection(local_name, /*force=*/true);
  return result == NetResult::kOk ? kSuccess : kNetworkError;
}

ResultCode GetConnectionCommand(Machine& machine, Statement& statement) {
  if (statement.argCount < 2) return kMissingParameter;
  // The second argument must be a plain string variable, as the path is stored into it; a literal
  // text has no such variable type.
  if (!IsText(statement, 0) || statement.argVarType[1] != var_type::kString) {
    return kInvalidParameter;
  }
  std::string local_name;
  ResultCode read = ReadText(machine, statement, 0, &local_name);
  if (read != kSuccess) return read;
  std::string network_path;
  NetResult result =
      machine.host.network.GetConnection(local_name, &network_path);
  // Returns before the store, so a failed query leaves the variable with its old text.
  if (result == NetResult::kFailed) return kNetworkError;
  // The call may have left something in network_path even though the device is not connected.
  if (result == NetResult::kNotConnected) network_path.clear();
  // The store's own result is not looked at.
  machine.vars.StoreStringResult(var_type::kString, statement.argVarIndex[1],
                                 CutUtf8(network_path, kMaxTextBytes));
  return kSuccess;
}

}  // namespace brisquel
