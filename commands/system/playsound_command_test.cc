/*
 * Checks which name and flags PLAYSOUND hands to a fake sound library, and when it refuses to
 * play. The two tables call the handler directly with built statements, the second also varying
 * the module handle and the play entry to show the order of the checks. The last test runs script
 * text instead, so that parsing and joining of strings are covered on the way to the library.
 */
#include "commands/system/playsound_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/statement_builder.h"
#include "tests/support/test_host.h"

namespace brisquel {
namespace {

using testing::Arg;
using testing::FakeSoundLibrary;
using testing::Handle;
using testing::MakeStatement;
using testing::Num;
using testing::Str;
using testing::Word;
using Played = std::vector<FakeSoundLibrary::Played>;

constexpr std::string_view kPlaySound = "PLAYSOUND";

class PlaySoundCommandTest : public ::testing::Test {
 protected:
  ResultCode PlaySound(const std::vector<Arg>& args) {
    Statement statement = MakeStatement(host_.machine, kPlaySound, args);
    return PlaySoundCommand(host_.machine, statement);
  }
  testing::TestMachine host_;
};

TEST_F(PlaySoundCommandTest, TheArgumentsGiveTheNameAndTheFlags) {
  // The expected flags are sums: 0x0002 is there without a word, ASYNC adds 0x0001, and LOOP adds
  // 0x0001 and 0x0008, which gives 0x000B. SYNC takes nothing away, so it does not undo the 0x0001
  // that LOOP brought. A row without a played value expects no call at all.
  const struct {
    std::vector<Arg> args;
    ResultCode code;
    std::optional<FakeSoundLibrary::Played> played;
  } cases[] = {
      {{Str("CHIMES.WAV")}, kSuccess, {{"CHIMES.WAV", 0x0002}}},
      {{Str("CHIMES.WAV"), Word("async")}, kSuccess, {{"CHIMES.WAV", 0x0003}}},
      {{Str("CHIMES.WAV"), Word("LOOP")}, kSuccess, {{"CHIMES.WAV", 0x000B}}},
      {{Word("Loop"), Word("SYNC"), Str("CHIMES.WAV")},
       kSuccess,
       {{"CHIMES.WAV", 0x000B}}},
      {{Word("ASYNC"), Word("ASYNC"), Str("x")}, kSuccess, {{"x", 0x0003}}},
      // Words alone play the empty name.
      {{Word("ASYNC")}, kSuccess, {{"", 0x0003}}},
      // OFF stops with no name, and nothing after it is read.
      {{Str("CHIMES.WAV"), Word("OFF")}, kSuccess, {{"", 0x0000}}},
      {{Word("off"), Word("LOUD"), Num(3), Str("a"), Str("b")},
       kSuccess,
       {{"", 0x0000}}},
      {{Word("LOUD"), Word("OFF")}, kInvalidParameter, std::nullopt},
      // Words are whole words.
      {{Word("ASYN")}, kInvalidParameter, std::nullopt},
      {{Word("LOOPING")}, kInvalidParameter, std::nullopt},
      // One name at most; an empty text is no name yet.
      {{Str("a"), Str("b")}, kInvalidParameter, std::nullopt},
      {{Str(""), Str("b")}, kSuccess, {{"b", 0x0002}}},
      {{Str("a"), Num(1)}, kInvalidParameter, std::nullopt},
      {{Num(100000)}, kInvalidParameter, std::nullopt},
      {{Handle(5)}, kInvalidParameter, std::nullopt},
      {{}, kMissingParameter, std::nullopt},
  };
  for (const auto& c : cases) {
    // The fake keeps its log across rows, so it is emptied before each command.
    host_.sound.played.clear();
    EXPECT_EQ(PlaySound(c.args), c.code) << ::testing::PrintToString(c.played);
    Played expected;
    if (c.played) expected.push_back(*c.played);
    EXPECT_EQ(host_.sound.played, expected);
  }
}

TEST_F(PlaySoundCommandTest,
       WithoutTheLibraryOrItsEntryTheCommandCannotBeUsed) {
  // Handle 31 is still below kFirstLoadedModule and counts as no library. With such a handle even
  // an empty argument list gives kCannotUse, while with a loaded library and no entry it gives
  // kMissingParameter.
  const struct {
    uint16_t handle;
    bool has_entry;
    std::vector<Arg> args;
    ResultCode code;
  } cases[] = {
      // No library: 103 before anything else is looked at.
      {kLibraryNotFound, true, {}, kCannotUse},
      {kLibraryNotFound, true, {Num(1)}, kCannotUse},
      {kLibraryNotFound, true, {Str("CHIMES.WAV")}, kCannotUse},
      {31, true, {Word("OFF")}, kCannotUse},
      // No entry: the arguments are checked first.
      {kFirstLoadedModule, false, {}, kMissingParameter},
      {kFirstLoadedModule, false, {Num(1)}, kInvalidParameter},
      {kFirstLoadedModule, false, {Str("CHIMES.WAV")}, kCannotUse},
      {kFirstLoadedModule, false, {Word("OFF")}, kCannotUse},
      {kFirstLoadedModule, true, {Word("OFF")}, kSuccess},
  };
  for (const auto& c : cases) {
    host_.sound.handle = c.handle;
    host_.sound.has_entry = c.has_entry;
    host_.sound.played.clear();
    EXPECT_EQ(PlaySound(c.args), c.code)
        << "handle " << c.handle << " entry " << c.has_entry;
    // The library must have been called exactly when the command succeeded.
    EXPECT_EQ(host_.sound.played.empty(), c.code != kSuccess);
  }
}

TEST_F(PlaySoundCommandTest, AScriptLineReachesTheSoundLibrary) {
  // The backslash before the closing quote is an ordinary character in the script, so $A ends in a
  // backslash and the join gives C:\SOUNDS\DING.WAV. OFF then arrives as an empty name with flags
  // 0.
  host_.Run(
      "$A = \"C:\\SOUNDS\\\"\n"
      "PlaySound $A & \"DING.WAV\" loop\n"
      "PLAYSOUND OFF\n");
  // An empty list here means that the script raised no dialog on its way.
  EXPECT_TRUE(host_.dialogs.shown.empty());
  EXPECT_EQ(host_.sound.played,
            (Played{{"C:\\SOUNDS\\DING.WAV", 0x000B}, {"", 0x0000}}));
}

}  // namespace
}  // namespace brisquel
