// The runner's path through a line allocates nothing once a loop has run
// through it: counted by replacing the global allocation functions (not
// under AddressSanitizer, which brings its own).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "commands/command_table.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "interp/script_source.h"
#include "shell/console/host_factory.h"
#include "tests/support/scratch_directory.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRISQUEL_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRISQUEL_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef BRISQUEL_COUNT_ALLOCATIONS
#define BRISQUEL_COUNT_ALLOCATIONS 1
#endif

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

#if BRISQUEL_COUNT_ALLOCATIONS
void* operator new(size_t size) {
  if (counting) ++allocations;
  if (void* block = malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  free(block);
}
void operator delete[](void* block) noexcept {
  free(block);
}
void operator delete(void* block, size_t) noexcept {
  free(block);
}
void operator delete[](void* block, size_t) noexcept {
  free(block);
}
#endif

namespace brisquel {
namespace {

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// Allocations during one headless job of `script`, as the command line runs
// it (built-in desktop, Ctrl+C as the Break key), set-up excluded.
long AllocationsOfJob(const std::string& script) {
  testing::ScratchDirectory scratch;
  if (scratch.path().empty()) return -1;
  const std::string config = scratch.path().string();
  NullBuffer null_buffer;
  std::ostream null(&null_buffer);
  ConsoleHostOptions options;
  options.err = &null;
  options.config_directory = config;
  options.break_on_sigint = true;
  std::string error;
  std::unique_ptr<ConsoleHost> console = ConsoleHost::Create(options, &error);
  long counted = -1;
  if (console) {
    MemoryScriptSource source(script);
    Machine machine(console->host(), source, Commands());
    // The first job settles what the host keeps between jobs.
    RunScript(machine);
    allocations = 0;
    counting = true;
    RunScript(machine);
    counting = false;
    counted = allocations;
    if (machine.runner.job_end != JobEnd::kCompleted) counted = -2;
  }
  return counted;
}

std::string Loop(long passes, const std::string& body) {
  return "For !I 1 " + std::to_string(passes) + "\r\n" + body + "Next\r\n";
}

TEST(RunnerAllocationTest, ALoopAllocatesNothingPerPass) {
  if (!BRISQUEL_COUNT_ALLOCATIONS) {
    GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  }
  const std::string bodies[] = {
      "  !A = !A + !I * 2 % 7\r\n",
      // A jump to a label, array elements, an IF with its nested statement.
      "  If !I % 2 = 0 Goto Even\r\n"
      "  !O = !O + 1\r\n"
      ":Even\r\n"
      "  #[!I % 1000] = #[!I % 1000] + 1\r\n"
      "  If #[5] > 1000 THEN #[5] = 0\r\n",
      // Texts are stored in buffers that are used again.
      "  $S = \"x\" & $!I\r\n"
      "  If $S EQ \"x5\" Beep\r\n",
  };
  for (const std::string& body : bodies) {
    const long few = AllocationsOfJob(Loop(100, body));
    const long many = AllocationsOfJob(Loop(20000, body));
    ASSERT_GE(few, 0) << body;
    EXPECT_EQ(few, many) << body;
  }
}

}  // namespace
}  // namespace brisquel
