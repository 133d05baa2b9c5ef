#include "host/terminal/signal_break_key.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace brisquel {
namespace {

void Ignore(int) {}

TEST(SignalBreakKeyTest, EachCtrlCChangesTheState) {
  SignalBreakKey key;
  uint16_t before = key.State();
  raise(SIGINT);
  uint16_t after_one = key.State();
  EXPECT_NE(after_one, before);
  EXPECT_EQ(key.State(), after_one) << "no press, no change";
  raise(SIGINT);
  EXPECT_NE(key.State(), after_one);
}

TEST(SignalBreakKeyTest, PutsThePreviousHandlerBack) {
  struct sigaction mine {};
  mine.sa_handler = Ignore;
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGINT, &mine, &saved), 0);
  {
    SignalBreakKey key;
    struct sigaction during {};
    sigaction(SIGINT, nullptr, &during);
    EXPECT_NE(during.sa_handler, Ignore);
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, Ignore);
  sigaction(SIGINT, &saved, nullptr);
}

TEST(SignalBreakKeyDeathTest, ASecondUnseenPressEndsTheProgram) {
  EXPECT_EXIT(
      {
        SignalBreakKey key(std::chrono::milliseconds(0));
        raise(SIGINT);
        raise(SIGINT);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

TEST(SignalBreakKeyDeathTest, PressesThatAreSeenNeverEndTheProgram) {
  EXPECT_EXIT(
      {
        SignalBreakKey key(std::chrono::milliseconds(0));
        for (int i = 0; i < 3; ++i) {
          raise(SIGINT);
          key.State();
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SignalBreakKeyDeathTest, ASecondPressSoonAfterTheFirstIsOnlyCounted) {
  EXPECT_EXIT(
      {
        SignalBreakKey key(std::chrono::hours(1));
        uint16_t before = key.State();
        raise(SIGINT);
        raise(SIGINT);
        _exit(static_cast<uint16_t>(key.State() - before) == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brisquel
