/*
 * Loads real shared libraries by name to reach each outcome: not found, found without the sound
 * functions, and found whole. The fixture supplies in-memory services, and the trace shows what a
 * call did. The deferred form must give the same answers and must not map the library before the
 * first question. No test here plays a sound that can be heard.
 */
#include "host/sound/canberra_sound.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace brisquel {
namespace {

class LoadSoundLibraryTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem files_;
  testing::MemoryProfiles profiles_;
  testing::FakeSystemInfo system_;
  Trace trace_;
  // Holds references to the members above, so it has to be declared after them.
  SoundServices services_{files_, profiles_, system_, trace_, nullptr};
};

TEST_F(LoadSoundLibraryTest, AMissingLibraryLeavesHandleTwo) {
  auto sound = LoadSoundLibrary(services_, "libbrisquel-no-such-sound.so.0");
  EXPECT_EQ(sound->ModuleHandle(), kLibraryNotFound);
  EXPECT_FALSE(sound->HasPlayEntry());
}

TEST_F(LoadSoundLibraryTest, ALibraryWithoutTheSoundFunctionsHasNoEntry) {
  // The C maths library loads but exports no ca_ functions, so resolving stops at the first name.
  auto sound = LoadSoundLibrary(services_, "libm.so.6");
  EXPECT_GE(sound->ModuleHandle(), kFirstLoadedModule);
  EXPECT_FALSE(sound->HasPlayEntry());
}

// The library is looked up at the first question, and answers as if it had
// been loaded at start-up.
TEST_F(LoadSoundLibraryTest, ALibraryLoadedWhenAskedAnswersTheSame) {
  auto missing =
      LoadSoundLibraryWhenAsked(services_, "libbrisquel-no-such-sound.so.0");
  EXPECT_EQ(missing->ModuleHandle(), kLibraryNotFound);
  EXPECT_FALSE(missing->HasPlayEntry());

  // A library nothing else in the program loads, to see when it is mapped.
  constexpr char kUnused[] = "libBrokenLocale.so.1";
  // RTLD_NOLOAD only asks whether the library is mapped already. A non-null answer still takes a
  // reference, which has to be closed.
  void* earlier = dlopen(kUnused, RTLD_NOW | RTLD_NOLOAD);
  if (earlier != nullptr) {
    dlclose(earlier);
    GTEST_SKIP() << kUnused << " is loaded already";
  }
  auto deferred = LoadSoundLibraryWhenAsked(services_, kUnused);
  EXPECT_EQ(dlopen(kUnused, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_GE(deferred->ModuleHandle(), kFirstLoadedModule);
  EXPECT_FALSE(deferred->HasPlayEntry());
  // Still mapped although its handle was closed when the functions were not found, because it was
  // opened with RTLD_NODELETE. A second run in the same process would therefore be skipped.
  void* mapped = dlopen(kUnused, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(mapped, nullptr);
  if (mapped != nullptr) dlclose(mapped);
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
  // The trace doubles each backslash, and the C++ literal doubles them again.
  EXPECT_EQ(trace_.records()[0], "0: sound not found \"C:\\\\NO\\\\SUCH.WAV\"");
}

}  // namespace
}  // namespace brisquel
