/*
 * Runs the three network-drive commands on a test host whose network is a fake that logs its
 * calls. The tables pair arguments with a result code and the calls expected, where an empty list
 * shows that the command stopped before the network. The fake's result and connected fields choose
 * its answer and stay set until a test changes them, so the order of the steps within a test
 * matters.
 */
#include "commands/system/network_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::FakeNetworkDrives;
using testing::Handle;
using testing::Num;
using testing::Str;
using testing::Var;
using testing::Word;
using Call = FakeNetworkDrives::Call;

class NetworkCommandsTest : public ::testing::Test {
 protected:
  // Clears the log first, so that a comparison afterwards sees the calls of this one command.
  ResultCode Run(std::string_view command, const std::vector<Arg>& args) {
    host_.network.calls.clear();
    return host_.RunCommand(command, args);
  }
  testing::TestMachine host_;
};

TEST_F(NetworkCommandsTest, NetConnectChecksItsArgumentsBeforeTheNetwork) {
  // A Call lists the operation, local name, network path, password and force flag. The path is
  // passed as written: forward slashes are not turned round.
  const struct {
    std::vector<Arg> args;
    ResultCode code;
    std::vector<Call> calls;
  } cases[] = {
      // No password passes the empty text; names may be bare words.
      {{Str("F:"), Str("\\\\srv\\docs")},
       kSuccess,
       {{"add", "F:", "\\\\srv\\docs", "", false}}},
      {{Word("g:"), Word("//srv/docs"), Word("pw")},
       kSuccess,
       {{"add", "g:", "//srv/docs", "pw", false}}},
      // Arguments beyond the third are not read.
      {{Str("F:"), Str("\\\\srv\\docs"), Str("pw"), Num(7)},
       kSuccess,
       {{"add", "F:", "\\\\srv\\docs", "pw", false}}},
      {{Str("F:")}, kMissingParameter, {}},
      {{}, kMissingParameter, {}},
      {{Num(6), Str("\\\\srv\\docs")}, kInvalidParameter, {}},
      {{Str("F:"), Handle(3)}, kInvalidParameter, {}},
      {{Str("F:"), Str("\\\\srv\\docs"), Num(1234)}, kInvalidParameter, {}},
      {{Str(""), Str("\\\\srv\\docs")}, kEmptyString, {}},
      {{Str("F:"), Str("")}, kEmptyString, {}},
      // A password given as the empty text is an error, not "no password".
      {{Str("F:"), Str("\\\\srv\\docs"), Str("")}, kEmptyString, {}},
      // The kinds are checked before any text is read.
      {{Str(""), Num(1)}, kInvalidParameter, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("NETCONNECT", c.args), c.code);
    EXPECT_EQ(host_.network.calls, c.calls);
  }
}

TEST_F(NetworkCommandsTest, NetDisconnectForcesTheDisconnection) {
  // The last field of the call is the force flag, true each time. Arguments after the local name
  // are ignored, as the LPT1: row shows.
  const struct {
    std::vector<Arg> args;
    ResultCode code;
    std::vector<Call> calls;
  } cases[] = {
      {{Str("F:")}, kSuccess, {{"cancel", "F:", "", "", true}}},
      {{Word("LPT1:"), Str("ignored")},
       kSuccess,
       {{"cancel", "LPT1:", "", "", true}}},
      {{}, kMissingParameter, {}},
      {{Num(6)}, kInvalidParameter, {}},
      {{Str("")}, kEmptyString, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("NETDISCONNECT", c.args), c.code);
    EXPECT_EQ(host_.network.calls, c.calls);
  }
}

TEST_F(NetworkCommandsTest, AnyNetworkFailureIs531) {
  // Holds for both commands below, so neither needs its own setup.
  host_.network.result = NetResult::kFailed;
  EXPECT_EQ(Run("NETCONNECT", {Str("F:"), Str("\\\\srv\\x"), Str("pw")}),
            kNetworkError);
  EXPECT_EQ(Run("NETDISCONNECT", {Str("F:")}), kNetworkError);
  // "Not connected" is an answer only for GETCONNECTION.
  host_.network.result = NetResult::kNotConnected;
  EXPECT_EQ(Run("NETCONNECT", {Str("F:"), Str("\\\\srv\\x")}), kNetworkError);
  EXPECT_EQ(Run("NETDISCONNECT", {Str("F:")}), kNetworkError);
}

TEST_F(NetworkCommandsTest, GetConnectionStoresThePathOrTheEmptyText) {
  // An old text in the variable proves that the command replaces it.
  host_.machine.vars.StoreStringResult(var_type::kString, 0, "old");
  host_.network.connected = "\\\\srv\\docs";
  EXPECT_EQ(Run("GETCONNECTION", {Str("F:"), host_.StringVar(0)}), kSuccess);
  EXPECT_EQ(host_.String(0), "\\\\srv\\docs");
  EXPECT_EQ(host_.network.calls,
            (std::vector<Call>{{"get", "F:", "", "", false}}));

  host_.network.result = NetResult::kNotConnected;
  // The fake still has a path to give while it reports no connection, so the empty text below can
  // come only from the command's own clearing.
  host_.network.connected = "left over";
  EXPECT_EQ(Run("GETCONNECTION", {Word("F:"), host_.StringVar(0)}), kSuccess);
  EXPECT_EQ(host_.String(0), "");

  // Any other failure leaves the variable alone.
  host_.machine.vars.StoreStringResult(var_type::kString, 0, "kept");
  // Unlike the step before, this result must end the command ahead of the store, which "kept"
  // makes visible.
  host_.network.result = NetResult::kFailed;
  EXPECT_EQ(Run("GETCONNECTION", {Str("Q1:"), host_.StringVar(0)}),
            kNetworkError);
  EXPECT_EQ(host_.String(0), "kept");
}

TEST_F(NetworkCommandsTest, GetConnectionWantsAStringVariable) {
  // A quoted "$A" is a text and not the variable of that name. An element of the string array is
  // refused too, although it can hold a string. In the last row both kinds are right, so the empty
  // device name is what gets reported.
  const struct {
    std::vector<Arg> args;
    ResultCode code;
  } cases[] = {
      {{Str("F:")}, kMissingParameter},
      {{Str("F:"), Str("$A")}, kInvalidParameter},
      {{Str("F:"), Var(host_.machine, var_type::kStringElement, 3)},
       kInvalidParameter},
      {{Str("F:"), Var(host_.machine, var_type::kInteger, 0)},
       kInvalidParameter},
      {{Num(1), host_.StringVar(1)}, kInvalidParameter},
      {{Str(""), host_.StringVar(1)}, kEmptyString},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("GETCONNECTION", c.args), c.code);
    // Run cleared the log just before, so an entry here would come from this row.
    EXPECT_TRUE(host_.network.calls.empty());
  }
}

}  // namespace
}  // namespace brisquel
