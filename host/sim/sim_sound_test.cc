#include "host/sim/sim_sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/sim_fixture.h"

namespace brisquel {
namespace {

using Records = std::vector<std::string>;

constexpr uint16_t kSync = sound_flags::kNoDefault;
constexpr uint16_t kAsync = sound_flags::kNoDefault | sound_flags::kAsync;
constexpr uint16_t kLoop =
    sound_flags::kNoDefault | sound_flags::kAsync | sound_flags::kLoop;

SimFixture Parse(const std::string& json) {
  SimFixture fixture;
  std::string error;
  EXPECT_TRUE(ParseSimFixture(json, &fixture, &error)) << error;
  return fixture;
}

TEST(SimSoundFixtureTest, TheSoundObjectIsReadAndChecked) {
  SimFixture fixture = Parse(R"({"sound": {"library": true, "entry": false,
      "sounds": {"CHIMES.WAV": 1200, "SystemDefault": 0}}})");
  EXPECT_TRUE(fixture.has_sound);
  EXPECT_FALSE(fixture.has_system);
  EXPECT_TRUE(fixture.sound.library);
  EXPECT_FALSE(fixture.sound.entry);
  ASSERT_EQ(fixture.sound.sounds.size(), 2u);
  EXPECT_EQ(fixture.sound.sounds[0].name, "CHIMES.WAV");
  EXPECT_EQ(fixture.sound.sounds[0].milliseconds, 1200u);

  fixture = Parse(R"({"system": {}})");
  EXPECT_TRUE(fixture.has_system);
  EXPECT_FALSE(fixture.has_sound);

  const struct {
    const char* json;
    const char* error;
  } errors[] = {
      {R"({"sound": {"volume": 3}})", "sound.volume: unknown key"},
      {R"({"sound": {"library": 1}})", "sound.library: expected true or false"},
      {R"({"sound": {"sounds": ["A.WAV"]}})",
       "sound.sounds: expected an object of names and milliseconds"},
      {R"({"sound": {"sounds": {"A.WAV": -1}}})",
       "sound.sounds.A.WAV: expected an integer from 0 to 4294967295"},
      {R"({"sound": {"sounds": {"a.wav": 1, "A.WAV": 2}}})",
       "sound.sounds.a.wav: given twice (names ignore case)"},
      {R"({"sound": {"sounds": {"": 1}}})", "sound.sounds: a name is empty"},
  };
  for (const auto& e : errors) {
    SimFixture ignored;
    std::string error;
    EXPECT_FALSE(ParseSimFixture(e.json, &ignored, &error)) << e.json;
    EXPECT_EQ(error, e.error) << e.json;
  }
}

class SimSoundTest : public ::testing::Test {
 protected:
  SimSoundTest() {
    SimSoundFixture fixture;
    fixture.sounds = {{"CHIMES.WAV", 1200}, {"Tada", 300}};
    sound_.Load(fixture);
  }
  Records TakeRecords() {
    Records taken;
    for (; taken_ < trace_.records().size(); ++taken_) {
      const std::string& record = trace_.records()[taken_];
      taken.push_back(record.substr(record.find(": ") + 2));
    }
    return taken;
  }

  SimClock clock_;
  Trace trace_;
  SimSound sound_{clock_, trace_};
  size_t taken_ = 0;
};

TEST_F(SimSoundTest, ASynchronousPlayTakesTheSoundsLength) {
  sound_.PlaySound("chimes.wav", kSync);
  EXPECT_EQ(clock_.Elapsed(), 1200u);
  EXPECT_EQ(sound_.Playing(), std::nullopt);
  sound_.PlaySound("gone.wav", kSync);
  EXPECT_EQ(clock_.Elapsed(), 1200u);
  EXPECT_EQ(TakeRecords(), (Records{"sound play \"chimes.wav\" flags 0x0002",
                                    "sound not found \"gone.wav\""}));
}

TEST_F(SimSoundTest, AsyncPlaysForItsLengthAndALoopUntilStopped) {
  sound_.PlaySound("TADA", kAsync);
  EXPECT_EQ(clock_.Elapsed(), 0u);
  clock_.Sleep(299);
  EXPECT_EQ(sound_.Playing(), "Tada");
  clock_.Sleep(1);
  EXPECT_EQ(sound_.Playing(), std::nullopt);

  sound_.PlaySound("Chimes.wav", kLoop);
  clock_.Sleep(100000);
  EXPECT_EQ(sound_.Playing(), "CHIMES.WAV");
  EXPECT_TRUE(sound_.Looping());
  // Another sound ends the loop, and so does a stop.
  sound_.PlaySound("tada", kAsync);
  EXPECT_FALSE(sound_.Looping());
  EXPECT_EQ(sound_.Playing(), "Tada");
  sound_.PlaySound("", 0);
  EXPECT_EQ(sound_.Playing(), std::nullopt);
  EXPECT_EQ(TakeRecords(),
            (Records{"sound play \"TADA\" flags 0x0003",
                     "sound play \"Chimes.wav\" flags 0x000B",
                     "sound play \"tada\" flags 0x0003", "sound stop"}));
}

TEST_F(SimSoundTest, TheLibraryAndItsEntryComeFromTheFixture) {
  EXPECT_EQ(sound_.ModuleHandle(), kSimSoundModule);
  EXPECT_TRUE(sound_.HasPlayEntry());
  SimSoundFixture fixture;
  fixture.entry = false;
  sound_.Load(fixture);
  EXPECT_GE(sound_.ModuleHandle(), kFirstLoadedModule);
  EXPECT_FALSE(sound_.HasPlayEntry());
  fixture.library = false;
  fixture.entry = true;
  sound_.Load(fixture);
  EXPECT_EQ(sound_.ModuleHandle(), kLibraryNotFound);
  EXPECT_FALSE(sound_.HasPlayEntry());
}

TEST_F(SimSoundTest, WithoutNoDefaultAnUnknownNamePlaysSystemDefault) {
  sound_.PlaySound("gone.wav", sound_flags::kAsync);
  SimSoundFixture fixture;
  fixture.sounds = {{"SystemDefault", 500}};
  sound_.Load(fixture);
  sound_.PlaySound("gone.wav", sound_flags::kAsync);
  EXPECT_EQ(sound_.Playing(), "SystemDefault");
  EXPECT_EQ(TakeRecords(), (Records{"sound not found \"gone.wav\"",
                                    "sound play \"gone.wav\" flags 0x0001"}));
}

}  // namespace
}  // namespace brisquel
