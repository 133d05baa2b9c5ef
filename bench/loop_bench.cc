// Loop throughput: a For loop of 1,000,000 passes whose body does integer
// arithmetic, joins a number into a text and tests it with If. The loop
// counter is a long: an integer variable holds only 16 bits.
#include "bench/bench_host.h"

namespace {

constexpr long kPasses = 1'000'000;

// Lines per pass: the four body lines and the Next.
constexpr long kLinesPerPass = 5;

constexpr const char* kScript =
    "For !I 1 1000000\r\n"
    "  !S = !S + !I % 7 * 3\r\n"
    "  $A = \"pass \" & $!I\r\n"
    "  If !I % 2 = 0 THEN !E = !E + 1\r\n"
    "  If $A EQ \"pass 500000\" THEN #H = 1\r\n"
    "Next\r\n";

}  // namespace

int main() {
  brisquel::bench::BenchMachine bench(kScript);
  brisquel::bench::RunAndReport("loop_bench", bench,
                                1 + kPasses * kLinesPerPass);
  return 0;
}
