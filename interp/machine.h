// All program-wide state of one interpreter. Passed by reference everywhere;
// several machines can live side by side (tests do).
#ifndef BRISQUEL_INTERP_MACHINE_H_
#define BRISQUEL_INTERP_MACHINE_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "interp/atom_table.h"
#include "interp/command_set.h"
#include "interp/compiled_script.h"
#include "interp/result_code.h"
#include "interp/script_source.h"
#include "interp/statement.h"
#include "interp/variable_store.h"

namespace brisquel {

// How the last job ended, for the command line's exit status.
enum class JobEnd {
  kCompleted,  // ran off its end, END or STOP
  kAborted,    // a No answer or the fatal path
  kBreak,      // the Break key
};

struct RunnerState {
  // Zero-based index of the next line to read; while a line runs it equals
  // that line's 1-based number. lineCount + 1 ends the job.
  int nextLine = 0;
  int lineCount = 0;
  // The 1-based number of the line being run, whatever it does to nextLine.
  int current_line = 0;
  uint16_t breakSnapshot = 0;
  // The Break key's change counter (null when it has none) and its value
  // when the key was last asked.
  const std::atomic<uint32_t>* break_events = nullptr;
  uint32_t break_events_seen = 0;
  bool running = false;
  JobEnd job_end = JobEnd::kCompleted;
  // Set by IF when its nested statement failed to parse, so the runner
  // reports the code with its parse message rather than as fatal.
  bool nested_parse_failed = false;
};

struct ErrorTrap {
  int trapLine = 0;           // 0 = no trap
  int suspendedTrapLine = 0;  // put aside by HANDLE
  int errorLine = 0;          // kept across jobs
  ResultCode errorCode = 0;   // kept across jobs
};

struct ForEntry {
  int loop_line = 0;  // index of the line after the FOR line
  uint16_t variable_type = 0;
  uint16_t variable_index = 0;
  int32_t start = 0;
  int32_t end = 0;
  int32_t step = 1;
};

struct ForStack {
  static constexpr int kDepth = 10;
  std::array<ForEntry, kDepth> entries{};
  int top = -1;  // -1 when empty
};

struct Machine {
  Machine(Host& host_services, ScriptSource& script_source,
          const CommandSet& command_set)
      : host(host_services), script(script_source), commands(command_set) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  ScriptSource& script;
  const CommandSet& commands;  // the command table

  AtomTable atoms;
  VariableStore vars{atoms};
  RunnerState runner;
  ErrorTrap trap;
  ForStack for_stack;
  Statement statement;  // the runner's one record, reused for every line

  uint16_t item_counter = 0;  // LINES
  uint16_t file_counter = 0;  // FILES
  std::string match_pattern;  // remembered by MATCH, forgotten at job start
  // The running MATCH search: what it found for match_pattern and the next
  // name to hand out. Only read while match_pattern is not empty.
  std::vector<std::string> match_names;
  size_t match_next = 0;

  // The command line as given: script name and parameters (PARAMETERS).
  std::string command_line;

  // Jobs run their lines in compiled form. Off, every line is parsed from
  // its text each time it runs: the reference the compiled form is checked
  // against.
  bool compile_lines = true;
  // The running job's script, compiled; null outside a job and when
  // compile_lines is off.
  std::unique_ptr<CompiledScript> compiled;
  // The one a CALL replaced, kept until the line that called has ended.
  std::unique_ptr<CompiledScript> replaced_script;

  // True when the Break key differs from the job's snapshot. Cheap while
  // the key's change counter stands still.
  bool BreakPressed() {
    if (runner.break_events != nullptr &&
        runner.break_events->load(std::memory_order_relaxed) ==
            runner.break_events_seen) {
      return false;
    }
    return ReadBreakKey() != runner.breakSnapshot;
  }
  // The Break key's state, noting the change counter's value first so that
  // a change while it is read is not missed.
  uint16_t ReadBreakKey() {
    if (runner.break_events != nullptr) {
      runner.break_events_seen =
          runner.break_events->load(std::memory_order_relaxed);
    }
    return host.break_key.State();
  }
  // Ends the job after the current line.
  void EndJob() { runner.nextLine = runner.lineCount + 1; }
  // After the script's text was replaced (CALL): its lines are compiled
  // anew.
  void ScriptReplaced() {
    if (!compiled) return;
    // Only the first is still running its line.
    if (!replaced_script) replaced_script = std::move(compiled);
    compiled = std::make_unique<CompiledScript>(script, commands);
  }
};

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_MACHINE_H_
