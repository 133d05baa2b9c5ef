// Feeds arbitrary bytes, as one script line, to the statement parser, the
// two evaluators and the operand reader, both as the runner runs them (the
// line's compiled form, kept across several runs) and as the plain parse
// reads the text. Beyond crashes and sanitizer reports it checks that the
// two agree on every result, statement and variable, and that no input
// leaves an atom behind.
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "base/text.h"
#include "commands/command_table.h"
#include "host/clock.h"
#include "interp/compiled_line.h"
#include "interp/expressions.h"
#include "interp/machine.h"
#include "interp/parser.h"
#include "interp/script_source.h"
#include "shell/console/host_factory.h"
#include "shell/console/script_load.h"
#include "tests/support/scratch_directory.h"

namespace brisquel {
namespace {

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// The host's facts, with one temporary name for every request, so that the
// two machines see the same texts (and nothing is created).
class SameTempName final : public SystemInfo {
 public:
  SameTempName(SystemInfo& real, std::string name)
      : real_(real), name_(std::move(name)) {}
  std::string WindowsDirectory() override { return real_.WindowsDirectory(); }
  std::string SystemDirectory() override { return real_.SystemDirectory(); }
  uint16_t WinFlags() override { return real_.WinFlags(); }
  int WindowsVersion() override { return real_.WindowsVersion(); }
  int DosVersion() override { return real_.DosVersion(); }
  std::string CreateTempFile(std::string_view) override { return name_; }

 private:
  SystemInfo& real_;
  std::string name_;
};

// The time keywords read the clock; both machines must read the same time,
// or a second that passes between them would be taken for a difference.
class StoppedClock : public Clock {
 public:
  uint32_t TickCount() override { return 1000; }
  LocalTime Now() override { return LocalTime{}; }
  void Sleep(uint32_t) override {}
};

Host WithSystem(Host& base, SystemInfo& system, Clock& clock) {
  return Host{base.dialogs,        base.break_key, clock,         base.desktop,
              base.script_windows, base.attention, base.profiles, system,
              base.files,          base.keyboard,  base.trace,    base.programs,
              base.clipboard,      base.mouse,     base.sound,    base.channel,
              base.network};
}

// One host and two machines on it for the whole run: building them per
// input would drown the parser's work.
struct FuzzMachines {
  FuzzMachines() {
    if (scratch.path().empty()) abort();
    config = scratch.path().string();
    ConsoleHostOptions options;
    options.err = &null;
    options.config_directory = config;
    std::string error;
    console = ConsoleHost::Create(options, &error);
    if (!console) {
      fprintf(stderr, "cannot set up the built-in host: %s\n", error.c_str());
      abort();
    }
    system = std::make_unique<SameTempName>(console->host().system,
                                            config + "/BSQ0001.TMP");
    host = std::make_unique<Host>(
        WithSystem(console->host(), *system, stopped_clock));
    plain = std::make_unique<Machine>(*host, source, Commands());
    compiled = std::make_unique<Machine>(*host, source, Commands());
  }
  ~FuzzMachines() {
    plain.reset();
    compiled.reset();
    host.reset();
    console.reset();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
  }

  testing::ScratchDirectory scratch;
  std::string config;
  NullBuffer null_buffer;
  std::ostream null{&null_buffer};
  MemoryScriptSource source{"; fuzz"};
  std::unique_ptr<ConsoleHost> console;
  std::unique_ptr<SameTempName> system;
  StoppedClock stopped_clock;
  std::unique_ptr<Host> host;
  std::unique_ptr<Machine> plain;
  std::unique_ptr<Machine> compiled;
};

[[noreturn]] void Differ(std::string_view what, std::string_view line,
                         int pos) {
  fprintf(stderr,
          "the compiled line differs from the plain parse: %.*s at %d "
          "of \"%.*s\"\n",
          static_cast<int>(what.size()), what.data(), pos,
          static_cast<int>(line.size()), line.data());
  abort();
}

// A script line as the runner hands it over: no line end, at most 255 bytes,
// never a broken character at the cut.
std::string_view AsLine(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  return CutUtf8(text, kMaxTextBytes);
}

void CompareStatements(Machine& plain, const Statement& a, Machine& compiled,
                       const Statement& b, std::string_view line, int pos) {
  if (a.command != b.command || a.argCount != b.argCount) {
    Differ("the command or the argument count", line, pos);
  }
  for (int i = 0; i < a.argCount; ++i) {
    const bool text = a.argKind[i] == ArgumentKind::kString ||
                      a.argKind[i] == ArgumentKind::kBareWord;
    if (a.argKind[i] != b.argKind[i] || a.argPos[i] != b.argPos[i] ||
        a.argVarType[i] != b.argVarType[i] ||
        a.argVarIndex[i] != b.argVarIndex[i] ||
        a.argValue[i] != b.argValue[i] ||
        (text &&
         plain.atoms.Name(a.Atom(i)) != compiled.atoms.Name(b.Atom(i)))) {
      Differ("an argument", line, pos);
    }
  }
}

// The plain parse of `line` from `pos` beside the compiled one.
void ParseBoth(FuzzMachines& fuzz, CompiledLine& compiled_line,
               std::string_view line, int pos) {
  Machine& plain = *fuzz.plain;
  Machine& compiled = *fuzz.compiled;
  Statement a, b;
  const ResultCode plain_code = ParseStatement(plain, line, pos, &a);
  const ResultCode compiled_code =
      compiled_line.ParseStatement(compiled, pos, &b);
  if (plain_code != compiled_code) Differ("the result", line, pos);
  CompareStatements(plain, a, compiled, b, line, pos);
  ReleaseArguments(plain, a);
  ReleaseArguments(compiled, b);
}

// The evaluators also start in the middle of a line (IF's nested
// statement, every argument after the first).
void EvaluateBoth(FuzzMachines& fuzz, CompiledLine& compiled_line,
                  std::string_view line) {
  Machine& plain = *fuzz.plain;
  Machine& compiled = *fuzz.compiled;
  for (int pos = 0; pos < static_cast<int>(line.size()); pos += 7) {
    int32_t a = 0, b = 0;
    int width_a = 0, width_b = 0;
    int result_a = EvalNumber(plain, line, pos, &a, &width_a);
    int result_b = compiled_line.EvalNumber(compiled, pos, &b, &width_b);
    if (result_a != result_b ||
        (result_a <= kEndOfLine && (a != b || width_a != width_b))) {
      Differ("EvalNumber", line, pos);
    }
    result_a = ReadOperand(plain, line, pos, &a, &width_a);
    result_b = compiled_line.ReadOperand(compiled, pos, &b, &width_b);
    if (result_a != result_b || (result_a <= kEndOfLine && a != b)) {
      Differ("ReadOperand", line, pos);
    }
    std::string text_a, text_b;
    result_a = EvalString(plain, line, pos, &text_a);
    result_b = compiled_line.EvalString(compiled, pos, &text_b);
    if (result_a != result_b || text_a != text_b) {
      Differ("EvalString", line, pos);
    }
    if (result_a <= kEndOfLine && text_a.size() > kMaxTextBytes) {
      abort();  // a result over the limit
    }
  }
}

// Values the line's own bytes choose, so that divisions, indexes and joins
// meet zeros and non-zeros, short texts and long ones.
void SetVariables(Machine& machine, std::string_view seed) {
  for (uint16_t i = 0; i < kScalarCount; ++i) {
    const int32_t value =
        seed.empty() ? 0 : static_cast<int8_t>(seed[i % seed.size()]) % 5;
    machine.vars.WriteNumber(var_type::kInteger, i, value);
    machine.vars.WriteNumber(var_type::kLong, i, value * 40000);
    machine.vars.WriteNumber(var_type::kIntegerElement, i, value);
  }
  machine.vars.StoreStringResult(var_type::kString, 1,
                                 CutUtf8(seed, kMaxTextBytes / 2));
  machine.vars.StoreStringResult(var_type::kStringElement, 2, "x");
}

void Exercise(FuzzMachines& fuzz, std::string_view line) {
  CompiledLine compiled_line(line, Commands());
  for (int round = 0; round < 3; ++round) {
    const std::string_view seed = round == 1 ? line : std::string_view();
    SetVariables(*fuzz.plain, seed);
    SetVariables(*fuzz.compiled, seed);
    ParseBoth(fuzz, compiled_line, line, 0);
    // Where IF would start its nested statement.
    for (int pos = 3; pos < static_cast<int>(line.size()); pos += 11) {
      ParseBoth(fuzz, compiled_line, line, pos);
    }
    EvaluateBoth(fuzz, compiled_line, line);
    // Both atom tables went through the same adds and deletes, so equal
    // texts have equal atoms.
    if (!fuzz.plain->vars.SameSlotsAs(fuzz.compiled->vars) ||
        fuzz.plain->atoms.size() != fuzz.compiled->atoms.size()) {
      Differ("the variables", line, 0);
    }
  }
}

void ExpectNoAtomsLeft(Machine& machine) {
  // Assignments keep texts in variables; once those are released every atom
  // must be gone again.
  machine.vars.ReleaseStrings();
  machine.vars.ClearVariables();
  if (machine.atoms.size() != 0) {
    fprintf(stderr, "atoms left behind: %zu\n", machine.atoms.size());
    abort();
  }
}

}  // namespace
}  // namespace brisquel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static brisquel::FuzzMachines fuzz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Raw bytes as they might sit in memory, and the text a script file with
  // these bytes would be read as.
  brisquel::Exercise(fuzz, brisquel::AsLine(bytes));
  std::string decoded = brisquel::DecodeScriptText(bytes);
  brisquel::Exercise(fuzz, brisquel::AsLine(decoded));
  brisquel::ExpectNoAtomsLeft(*fuzz.plain);
  brisquel::ExpectNoAtomsLeft(*fuzz.compiled);
  return 0;
}
