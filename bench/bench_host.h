// What both benchmarks share: a Machine on the built-in host, whose dialogs
// and profile writes go nowhere the user would notice, and a timer.
#ifndef BRISQUEL_BENCH_BENCH_HOST_H_
#define BRISQUEL_BENCH_BENCH_HOST_H_

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "commands/command_table.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "interp/script_source.h"
#include "shell/console/host_factory.h"

namespace brisquel::bench {

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

class BenchMachine {
 public:
  explicit BenchMachine(std::string_view text) : source_(text) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brisquel-bench-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) != nullptr) config_ = pattern;
    ConsoleHostOptions options;
    options.err = &null_;
    options.config_directory = config_;
    std::string error;
    console_ = ConsoleHost::Create(options, &error);
    if (!console_) {
      fprintf(stderr, "cannot set up the built-in host: %s\n", error.c_str());
      exit(1);
    }
    machine_ = std::make_unique<Machine>(console_->host(), source_, Commands());
  }
  ~BenchMachine() {
    machine_.reset();
    console_.reset();
    std::error_code ignored;
    if (!config_.empty()) std::filesystem::remove_all(config_, ignored);
  }

  Machine& machine() { return *machine_; }
  int lines() const { return source_.LineCount(); }

 private:
  MemoryScriptSource source_;
  std::string config_;
  NullBuffer null_buffer_;
  std::ostream null_{&null_buffer_};
  std::unique_ptr<ConsoleHost> console_;
  std::unique_ptr<Machine> machine_;
};

// Runs the script `jobs` times, one job after another as File > Run would,
// and prints "<name>: N lines in S s = R lines/s" for all of them together.
inline void RunAndReport(const char* name, BenchMachine& bench,
                         long lines_per_job, int jobs = 1) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < jobs; ++i) RunScript(bench.machine());
  std::chrono::duration<double> seconds =
      std::chrono::steady_clock::now() - start;
  long executed_lines = lines_per_job * jobs;
  // An error dialog would be answered quietly and spoil the figure.
  for (const std::string& record : bench.machine().host.trace.records()) {
    if (record.find(": dialog ") != std::string::npos) {
      fprintf(stderr, "%s: the script did not run cleanly: %s\n", name,
              record.c_str());
      exit(1);
    }
  }
  if (bench.machine().runner.job_end != JobEnd::kCompleted) {
    fprintf(stderr, "%s: the script did not run to its end\n", name);
    exit(1);
  }
  printf("%s: %ld lines in %.3f s = %.0f lines/s\n", name, executed_lines,
         seconds.count(), executed_lines / seconds.count());
}

}  // namespace brisquel::bench

#endif  // BRISQUEL_BENCH_BENCH_HOST_H_
