/*
 * Bundles the services of the built-in desktop for one run. SimHost supplies the windows, keys,
 * mouse, clock, Break key and bus, while the clipboard and the program loader are made here. A
 * program start goes to the simulated desktop if that knows the command line, and to the real
 * loader if not.
 */
#include "shell/console/builtin_services.h"

#include <utility>

#include "host/posix/posix_program_loader.h"
#include "host/sim/sim_clipboard.h"
#include "host/sim/sim_host.h"

namespace brisquel {
namespace {

// On the built-in desktop the fixture's programs stand in for real ones
// (their windows open there); any other program is started for real.
class BuiltInProgramLoader final : public ProgramLoader {
 public:
  BuiltInProgramLoader(SimDesktop& desktop, ProgramLoader& real)
      : desktop_(desktop), real_(real) {}
  StartResult Start(std::string_view command_line, ShowCommand show) override {
    if (!desktop_.HasProgram(command_line)) {
      return real_.Start(command_line, show);
    }
    StartResult result;
    result.started = desktop_.StartProgram(command_line, show);
    return result;
  }

 private:
  SimDesktop& desktop_;
  ProgramLoader& real_;
};

class BuiltInServices final : public DesktopServices {
 public:
  // `base` itself is needed only during construction: what is kept are references and pointers to
  // the objects it names, so the caller may pass a local.
  BuiltInServices(const DesktopBase& base, std::optional<std::string> text)
      : sim_(base.sim),
        programs_(base.sim.desktop(), base.real_programs),
        clipboard_(base.trace) {
    clipboard_.SetInitialText(std::move(text));
    // Key waits take the keys a user presses from the same answers.
    sim_.keyboard().SetKeySource({&base.answers, base.terminal_in, base.err});
  }

  Desktop& desktop() override { return sim_.desktop(); }
  ScriptWindows& script_windows() override { return sim_.desktop(); }
  Attention& attention() override { return sim_.desktop(); }
  BreakKey& break_key() override { return sim_.break_key(); }
  Clock& clock() override { return sim_.clock(); }
  Keyboard& keyboard() override { return sim_.keyboard(); }
  Mouse& mouse() override { return sim_.mouse(); }
  Clipboard& clipboard() override { return clipboard_; }
  ProgramLoader& programs() override { return programs_; }
  // Not null, so bus calls reach the simulated bus first; the host factory gives that one the real
  // bus as its fallback.
  BusTransport* channel_transport() override { return &sim_.dde(); }

 private:
  SimHost& sim_;
  BuiltInProgramLoader programs_;
  SimClipboard clipboard_;
};

}  // namespace

std::unique_ptr<DesktopServices> MakeBuiltInServices(
    const DesktopBase& base, std::optional<std::string> clipboard) {
  return std::make_unique<BuiltInServices>(base, std::move(clipboard));
}

}  // namespace brisquel
