// CHOOSEMENU and FOCUSON per call on real programs through the accessibility
// bus, beside ACTIVATE of the same window (plain X11, no bus) as the peer
// measured in the same run:
//   a11y_bench [A11Y_TEST_APP]
// Runs on the host a display run uses (X11 desktop, accessibility layer).
// Needs a display and an accessibility bus (bench/run-a11y-bench.sh gives it
// both); exits 77 without a display.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "commands/command_table.h"
#include "interp/machine.h"
#include "interp/runner.h"
#include "interp/script_source.h"
#include "shell/console/host_factory.h"

namespace {

constexpr int kCalls = 200;

class Bench {
 public:
  bool Open(const std::string& config) {
    brisquel::ConsoleHostOptions options;
    options.x11 = true;
    options.err = &std::cerr;
    options.config_directory = config;
    std::string error;
    console_ = brisquel::ConsoleHost::Create(options, &error);
    if (!console_) {
      fprintf(stderr, "a11y_bench: %s\n", error.c_str());
      return false;
    }
    machine_ = std::make_unique<brisquel::Machine>(console_->host(), source_,
                                                   brisquel::Commands());
    return true;
  }
  ~Bench() {
    static const std::regex started("program start .* pid=([0-9]+)$");
    if (!machine_) return;
    for (const std::string& record : machine_->host.trace.records()) {
      std::smatch match;
      if (std::regex_search(record, match, started)) {
        kill(static_cast<pid_t>(std::stol(match[1])), SIGTERM);
      }
    }
  }

  // Runs `text` as one job; false when any line failed.
  bool Run(const std::string& text) {
    size_t before = machine_->host.trace.records().size();
    source_.SetText(text);
    brisquel::RunScript(*machine_);
    const auto& records = machine_->host.trace.records();
    for (size_t i = before; i < records.size(); ++i) {
      if (records[i].find(": dialog ") != std::string::npos) {
        fprintf(stderr, "a11y_bench: the script did not run cleanly: %s\n",
                records[i].c_str());
        return false;
      }
    }
    return true;
  }

  // Milliseconds per call of `line`, run kCalls times in one job.
  double PerCall(const std::string& line) {
    std::string text =
        "For #I 1 " + std::to_string(kCalls) + "\r\n" + line + "\r\nNext\r\n";
    auto start = std::chrono::steady_clock::now();
    if (!Run(text)) exit(1);
    std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - start;
    return took.count() / kCalls;
  }

 private:
  brisquel::MemoryScriptSource source_;
  std::unique_ptr<brisquel::ConsoleHost> console_;
  std::unique_ptr<brisquel::Machine> machine_;
};

void Report(const char* program, const char* what, double ms, double peer) {
  printf("a11y_bench %s %s: %.2f ms per call, %.1f x ACTIVATE (%.3f ms)\n",
         program, what, ms, ms / peer, peer);
}

}  // namespace

int main(int argc, char** argv) {
  if (getenv("DISPLAY") == nullptr) {
    fprintf(stderr, "a11y_bench: needs a display\n");
    return 77;
  }
  std::string dir =
      (std::filesystem::temp_directory_path() / "brisquel-a11y-bench-XXXXXX")
          .string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  int status = 0;
  {
    Bench bench;
    if (!bench.Open(dir)) return 1;
    if (argc > 1) {
      // Our own Qt program: a small menu bar and form.
      std::string title = "Bench Qt " + std::to_string(getpid());
      if (!bench.Run(std::string("Run \"") + argv[1] + " " + dir +
                     "/app.log '" + title + "'\"\r\nWait Until \"" + title +
                     "\" Opens\r\nActivate \"" + title +
                     "\"\r\nChooseMenu 1 0\r\nFocusOn \"Apply\"\r\n")) {
        status = 1;
      } else {
        double peer = bench.PerCall("Activate \"" + title + "\"");
        Report("qt", "CHOOSEMENU 1 0", bench.PerCall("ChooseMenu 1 0"), peer);
        Report("qt", "FOCUSON \"Apply\"", bench.PerCall("FocusOn \"Apply\""),
               peer);
      }
    }
    // A GTK editor with a full menu bar (six pop-ups, about 150 entries).
    std::string file = dir + "/bench.txt";
    std::ofstream(file) << "bench\n";
    if (status == 0 &&
        bench.Run("Run \"mousepad " + file + "\"\r\nWait Until \"" + file +
                  "\" Opens\r\nActivate \"" + file +
                  "\"\r\nChooseMenu 1 4\r\n")) {
      double peer = bench.PerCall("Activate \"" + file + "\"");
      Report("gtk", "CHOOSEMENU 1 4", bench.PerCall("ChooseMenu 1 4"), peer);
    } else {
      status = 1;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
