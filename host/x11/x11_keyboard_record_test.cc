/*
 * Exercises the key-code notes on real files in a scratch directory. Runs that ended badly are
 * made by forking a child that notes its bindings and kills itself, and a collecting callback
 * turns what TakeLeftovers hands over into a list with one entry per run. The tests follow a note
 * from display key to file, its mode bits, its removal or handover, and the cases where none is
 * written. Displays are plain strings here; none is opened.
 */
#include "host/x11/x11_keyboard_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;
using Bindings = std::vector<X11KeyboardRecord::Binding>;

class X11KeyboardRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mode 0700, as a private runtime directory would have. The subdirectory is only named here,
    // so that the record has to create it.
    fs::permissions(root_, fs::perms::owner_all);
    directory_ = (root_ / "brisquel").string();
  }

  // The bindings that ended runs left on `display`, by run.
  std::vector<Bindings> Leftovers(const std::string& display) {
    std::vector<Bindings> found;
    X11KeyboardRecord::TakeLeftovers(
        directory_, display,
        [&](const Bindings& bindings) { found.push_back(bindings); });
    return found;
  }

  // A run in a child process that notes `bindings` and is killed.
  void KilledRun(const std::string& display, const Bindings& bindings) {
    pid_t child = fork();
    if (child == 0) {
      X11KeyboardRecord record(directory_, display);
      record.Add(bindings);
      // SIGKILL cannot be caught, so the record's destructor does not run and the note stays
      // behind, with its lock gone along with the process.
      kill(getpid(), SIGKILL);
    }
    // The child must be dead before the caller looks, since a note still locked counts as a live
    // run's.
    waitpid(child, nullptr, 0);
  }

  testing::ScratchDirectory scratch_;
  fs::path root_ = scratch_.path();
  std::string directory_;
};

TEST(X11KeyboardRecordDisplayTest, KeysNameTheServerNotTheScreen) {
  struct Case {
    const char* name;
    const char* key;
  };
  // The host "unix" is dropped as another spelling of the local server, while "localhost" stays
  // part of the key.
  for (Case c :
       {Case{":0", ":0"}, Case{":0.1", ":0"}, Case{"unix:3.0", ":3"},
        Case{"host:12.0", "host:12"}, Case{"localhost:10.0", "localhost:10"}}) {
    EXPECT_EQ(X11KeyboardRecord::DisplayKey(c.name), c.key) << c.name;
  }
}

TEST_F(X11KeyboardRecordTest, ANoteLivesAsLongAsItsRunAndIsPrivate) {
  {
    X11KeyboardRecord record(directory_, ":5");
    EXPECT_TRUE(record.path().empty()) << "nothing written before a binding";
    ASSERT_TRUE(record.Add({{200, 0x1000436}}));
    // Code 200 gets a second character in a later call, as a code's levels need not be noted
    // together.
    ASSERT_TRUE(record.Add({{200, 0x1000437}, {201, 0x3b1}}));
    struct stat info {};
    ASSERT_EQ(stat(record.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(directory_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A live run's note is not taken.
    EXPECT_TRUE(Leftovers(":5").empty());
  }
  EXPECT_TRUE(fs::is_empty(directory_)) << "the note goes with its run";
}

TEST_F(X11KeyboardRecordTest, AKilledRunsBindingsGoToTheNextStartOnItsDisplay) {
  KilledRun(":5", {{200, 0x1000436}, {200, 0x1000437}, {201, 0x3b1}});
  KilledRun(":7", {{90, 0x1000444}});
  // Looking from a display with no notes must also leave the other two in place for the checks
  // below.
  EXPECT_TRUE(Leftovers(":6").empty());
  EXPECT_EQ(Leftovers(":5"),
            (std::vector<Bindings>{
                {{200, 0x1000436}, {200, 0x1000437}, {201, 0x3b1}}}));
  EXPECT_TRUE(Leftovers(":5").empty()) << "taken once";
  EXPECT_EQ(Leftovers(":7").size(), 1u);
}

TEST_F(X11KeyboardRecordTest, NoPrivatePlaceNoNote) {
  X11KeyboardRecord none("", ":5");
  // An empty directory means that no note is wanted, so this counts as success, unlike the refusal
  // below.
  EXPECT_TRUE(none.Add({{200, 0x1000436}}));
  EXPECT_TRUE(none.path().empty());
  // A directory others may enter is not used.
  fs::create_directories(directory_);
  // Mode 0701: the search bit for others is enough for a refusal, even though they could not list
  // the directory.
  fs::permissions(directory_, fs::perms::owner_all | fs::perms::others_exec);
  X11KeyboardRecord open(directory_, ":5");
  EXPECT_FALSE(open.Add({{200, 0x1000436}}));
  EXPECT_TRUE(fs::is_empty(directory_));
}

}  // namespace
}  // namespace brisquel
