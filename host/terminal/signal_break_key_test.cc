/*
 * Raises real signals and checks the press count, the restored handlers and the ways the process
 * can end. raise() returns after the handler has run, so the counting tests need no waiting. Cases
 * that may kill the process, or that change its standard input and the static termination flag,
 * run in the child of EXPECT_EXIT and report by exit code or by the signal that killed it.
 */
#include "host/terminal/signal_break_key.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace brisquel {
namespace {

// Does nothing; its address serves as a marker to recognise the handler by.
void Ignore(int) {}

TEST(SignalBreakKeyTest, EachCtrlCChangesTheState) {
  SignalBreakKey key;
  // The count is static and carries over between instances, so states are compared with a
  // snapshot, not with zero.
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
    // A null new action only queries the handler in force.
    sigaction(SIGINT, nullptr, &during);
    EXPECT_NE(during.sa_handler, Ignore);
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, Ignore);
  // Puts back what was there before the test, so later tests do not inherit Ignore.
  sigaction(SIGINT, &saved, nullptr);
}

// With a zero delay the second press finds two unseen ones and an elapsed time of at least 0 ms,
// so the default action kills the child before _exit(0).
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
          // Marks the press as seen, so the next one counts as the first unseen press again.
          key.State();
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Two unseen presses within the hour are just counted. The difference is cast back to 16 bits so
// that it stays 2 even when the count wraps.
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

// SIGTERM and SIGHUP break the job off like Ctrl+C; after them standard
// input reads as ended, even where data waits, so no dialog can hold the
// program at the terminal.
TEST(SignalBreakKeyDeathTest, TerminationSignalsBreakAndEndTheInput) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    EXPECT_EXIT(
        {
          int input[2];
          if (pipe(input) != 0 || write(input[1], "yes\n", 4) != 4 ||
              dup2(input[0], STDIN_FILENO) < 0) {
            // Codes 10 to 14 tell which step failed; 0 means that the read found the end of input
            // although "yes" was still waiting in the pipe.
            _exit(10);
          }
          SignalBreakKey key;
          uint16_t before = key.State();
          if (SignalBreakKey::TerminationRequested()) _exit(11);
          raise(signal_number);
          if (key.State() == before) _exit(12);
          if (!SignalBreakKey::TerminationRequested()) _exit(13);
          char byte = 0;
          _exit(read(STDIN_FILENO, &byte, 1) == 0 ? 0 : 14);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(SignalBreakKeyDeathTest, AProgramThatDoesNotEndIsEndedBySignal) {
  // A second signal at once; the first alone after the grace.
  EXPECT_EXIT(
      {
        SignalBreakKey key;
        raise(SIGTERM);
        raise(SIGTERM);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // The alarm fires after 3 of the 8 seconds slept, and its handler raises the stored SIGHUP, so
  // the child dies by that signal and not by SIGALRM.
  EXPECT_EXIT(
      {
        SignalBreakKey key;
        raise(SIGHUP);
        std::this_thread::sleep_for(
            std::chrono::seconds(SignalBreakKey::kTerminationGraceSeconds + 5));
        _exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

}  // namespace
}  // namespace brisquel
