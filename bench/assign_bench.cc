// Assignment throughput: 100,000 lines of integer arithmetic and string
// joins, run through the runner ten times over for a steadier figure.
#include <string>

#include "bench/bench_host.h"

namespace {

constexpr int kLines = 100'000;

// Six line shapes in turn, so that the parser, both evaluators and the atom
// table all take part; no line fails and nothing overflows.
std::string AssignmentScript() {
  static const char* const kShapes[] = {
      "#A = (#A + 7) % 1000",
      "!B = !B + #A * 3 - 2",
      "$C = \"item \" & $#A & \" of \" & $!B",
      "#[#A] = #A / 3 + 1",
      "$[#A] = LEFT $C 12 & \"...\"",
      "#D = #[#A] * 2 - #A",
  };
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    text += kShapes[i % 6];
    text += "\r\n";
  }
  return text;
}

}  // namespace

int main() {
  brisquel::bench::BenchMachine bench(AssignmentScript());
  brisquel::bench::RunAndReport("assign_bench", bench, kLines, 10);
  return 0;
}
