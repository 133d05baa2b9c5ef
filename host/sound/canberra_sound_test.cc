#include "host/sound/canberra_sound.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace brisquel {
namespace {

class LoadSoundLibraryTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem files_;
  testing::MemoryProfiles profiles_;
  testing::FakeSystemInfo system_;
  Trace trace_;
  SoundServices services_{files_, profiles_, system_, trace_, nullptr};
};

TEST_F(LoadSoundLibraryTest, AMissingLibraryLeavesHandleTwo) {
  auto sound = LoadSoundLibrary(services_, "libbrisquel-no-such-sound.so.0");
  EXPECT_EQ(sound->ModuleHandle(), kLibraryNotFound);
  EXPECT_FALSE(sound->HasPlayEntry());
}

TEST_F(LoadSoundLibraryTest, ALibraryWithoutTheSoundFunctionsHasNoEntry) {
  auto sound = LoadSoundLibrary(services_, "libm.so.6");
  EXPECT_GE(sound->ModuleHandle(), kFirstLoadedModule);
  EXPECT_FALSE(sound->HasPlayEntry());
}

TEST_F(LoadSoundLibraryTest, TheInstalledLibraryHasItsEntry) {
  void* installed = dlopen(kCanberraLibrary, RTLD_NOW | RTLD_LOCAL);
  if (installed == nullptr) GTEST_SKIP() << kCanberraLibrary << " is missing";
  dlclose(installed);
  auto sound = LoadSoundLibrary(services_);
  EXPECT_EQ(sound->ModuleHandle(), kCanberraModule);
  EXPECT_TRUE(sound->HasPlayEntry());
  // What is not found never reaches the sound server.
  sound->PlaySound("C:\\NO\\SUCH.WAV", sound_flags::kNoDefault);
  ASSERT_EQ(trace_.records().size(), 1u);
  EXPECT_EQ(trace_.records()[0], "0: sound not found \"C:\\\\NO\\\\SUCH.WAV\"");
}

}  // namespace
}  // namespace brisquel
