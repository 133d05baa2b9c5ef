#include "host/sound/sound_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/posix/posix_file_system.h"
#include "host/posix/posix_profiles.h"
#include "host/posix/posix_system_info.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

using testing::ScratchDirectory;
using testing::WriteFile;
using Kind = SoundTarget::Kind;

// D: is the scratch directory; the Windows directory (where WIN.INI lives)
// and the system directory are beside the work directory in it.
class SoundNamesTest : public ::testing::Test {
 protected:
  SoundNamesTest() {
    std::filesystem::create_directories(scratch_ / "work");
    std::filesystem::create_directories(scratch_ / "config");
    std::filesystem::create_directories(scratch_ / "data");
    WriteFile(scratch_ / "sounds/ding.wav", "RIFF");
    WriteFile(scratch_ / "config/chord.wav", "RIFF");
    WriteFile(scratch_ / "data/tada.wav", "RIFF");
    WriteFile(scratch_ / "work/bell", "RIFF");
  }
  void SetEntry(const std::string& key, const std::string& value) {
    ASSERT_TRUE(profiles_.WriteString("", "sounds", key, value));
  }
  SoundTarget File(const std::string& relative) {
    return {Kind::kFile, scratch_ / relative};
  }
  static SoundTarget Event(const std::string& id) { return {Kind::kEvent, id}; }

  ScratchDirectory scratch_;
  PosixFileSystem files_{{{'C', "/"}, {'D', scratch_.path().string()}},
                         scratch_ / "work"};
  PosixProfiles profiles_{scratch_ / "config", files_};
  PosixSystemInfo system_{scratch_ / "config", scratch_ / "data"};
  SoundNames names_{files_, profiles_, system_};
};

TEST_F(SoundNamesTest, FilesComeBeforeThemeSounds) {
  const struct {
    std::string name;
    SoundTarget expected;
  } cases[] = {
      // The drive map and names in another case.
      {"D:\\SOUNDS\\DING.WAV", File("sounds/ding.wav")},
      {"d:/Sounds/Ding.Wav", File("sounds/ding.wav")},
      {scratch_ / "sounds/ding.wav", File("sounds/ding.wav")},
      // A bare name: the current directory, then the Windows and the system
      // directory.
      {"BELL", File("work/bell")},
      {"CHORD.WAV", File("config/chord.wav")},
      {"tada.wav", File("data/tada.wav")},
      // Only bare names are searched for there.
      {"D:TADA.WAV", {}},
      {"D:\\SOUNDS", {}},
      {"D:\\SOUNDS\\MISSING.WAV", {}},
      // Theme sounds: classic names in any case, and event ids.
      {"SystemAsterisk", Event("dialog-information")},
      {"SYSTEMEXCLAMATION", Event("dialog-warning")},
      {"systemhand", Event("dialog-error")},
      {"SystemQuestion", Event("dialog-question")},
      {"SystemDefault", Event("bell")},
      {"SystemStart", Event("desktop-login")},
      {"SystemExit", Event("desktop-logout")},
      {"Dialog-Warning", Event("dialog-warning")},
      {"complete", Event("complete")},
      // Neither a file nor an event id.
      {"", {}},
      {"no such.wav", {}},
      {"two words", {}},
      {"-bell", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_.Find(c.name), c.expected) << c.name;
  }
}

TEST_F(SoundNamesTest, WinIniSoundEntriesNameAFileOrAThemeSound) {
  SetEntry("SystemAsterisk", "D:\\SOUNDS\\DING.WAV,Asterisk");
  SetEntry("Alarm", " chord.wav , Alarm clock");
  SetEntry("Done", "complete");
  SetEntry("SystemHand", "gone.wav,Critical Stop");
  SetEntry("Gone", "gone.wav,Nothing");
  SetEntry("Quiet", ",No sound");
  EXPECT_EQ(names_.Find("systemasterisk"), File("sounds/ding.wav"));
  EXPECT_EQ(names_.Find("ALARM"), File("config/chord.wav"));
  EXPECT_EQ(names_.Find("Done"), Event("complete"));
  // A configured file that has gone: the theme's sound for a classic name,
  // nothing for any other (the entry's key is no event id).
  EXPECT_EQ(names_.Find("SystemHand"), Event("dialog-error"));
  EXPECT_EQ(names_.Find("Gone"), SoundTarget{});
  EXPECT_EQ(names_.Find("Quiet"), SoundTarget{});
}

}  // namespace
}  // namespace brisquel
