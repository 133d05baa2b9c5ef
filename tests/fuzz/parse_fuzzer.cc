// Feeds arbitrary bytes, as one script line, to the statement parser, the
// two evaluators and the operand reader. Beyond crashes and sanitizer
// reports it checks that no input leaves an atom behind.
#include <stdint.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "interp/expressions.h"
#include "interp/machine.h"
#include "interp/parser.h"
#include "interp/script_source.h"
#include "interp/text.h"
#include "shell/console/host_factory.h"
#include "shell/console/script_load.h"

namespace brisquel {
namespace {

class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// One machine for the whole run: building the host per input would drown
// the parser's work.
struct FuzzMachine {
  FuzzMachine() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brisquel-fuzz-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    config = pattern;
    ConsoleHostOptions options;
    options.err = &null;
    options.config_directory = config;
    std::string error;
    console = ConsoleHost::Create(options, &error);
    if (!console) {
      fprintf(stderr, "cannot set up the built-in host: %s\n", error.c_str());
      abort();
    }
    machine = std::make_unique<Machine>(console->host(), source);
  }
  ~FuzzMachine() {
    machine.reset();
    console.reset();
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
  }

  std::string config;
  NullBuffer null_buffer;
  std::ostream null{&null_buffer};
  MemoryScriptSource source{"; fuzz"};
  std::unique_ptr<ConsoleHost> console;
  std::unique_ptr<Machine> machine;
};

// A script line as the runner hands it over: no line end, at most 255 bytes,
// never a broken character at the cut.
std::string_view AsLine(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  return CutUtf8(text, kMaxTextBytes);
}

void Exercise(Machine& machine, std::string_view line) {
  Statement statement;
  if (ParseStatement(machine, line, 0, &statement) == kSuccess) {
    ReleaseArguments(machine, statement);
  }
  // The evaluators also start in the middle of a line (IF's nested
  // statement, every argument after the first).
  for (int pos = 0; pos < static_cast<int>(line.size()); pos += 7) {
    int32_t value = 0;
    int width = 0;
    EvalNumber(machine, line, pos, &value, &width);
    ReadOperand(machine, line, pos, &value, &width);
    std::string text;
    if (EvalString(machine, line, pos, &text) <= kEndOfLine &&
        text.size() > kMaxTextBytes) {
      abort();  // a result over the limit
    }
  }
}

}  // namespace
}  // namespace brisquel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static brisquel::FuzzMachine fuzz;
  brisquel::Machine& machine = *fuzz.machine;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Raw bytes as they might sit in memory, and the text a script file with
  // these bytes would be read as.
  brisquel::Exercise(machine, brisquel::AsLine(bytes));
  std::string decoded = brisquel::DecodeScriptText(bytes);
  brisquel::Exercise(machine, brisquel::AsLine(decoded));
  // Assignments keep texts in variables; once those are released every atom
  // must be gone again.
  machine.vars.ReleaseStrings();
  machine.vars.ClearVariables();
  if (machine.atoms.size() != 0) {
    fprintf(stderr, "atoms left behind: %zu\n", machine.atoms.size());
    abort();
  }
  return 0;
}
