/*
 * Wires the simulated services around one shared clock, then hands each its part of a parsed
 * fixture.
 */
#include "host/sim/sim_host.h"

namespace brisquel {

// Members are built in the order the class declares them: the clock must precede its users, and
// the desktop must precede the keyboard and mouse.
SimHost::SimHost(Trace& trace, BreakKey* terminal_break,
                 std::string windows_directory, std::string system_directory)
    : desktop_(clock_, trace),
      keyboard_(trace, desktop_),
      mouse_(trace, desktop_),
      break_key_(clock_, terminal_break),
      system_(std::move(windows_directory), std::move(system_directory)),
      sound_(clock_, trace),
      dde_(clock_) {}

bool SimHost::Load(const SimFixture& fixture, std::string* error) {
  if (fixture.clock) clock_.SetStart(*fixture.clock);
  clock_.SetStartTicks(fixture.tick_count);
  keyboard_.SetInitialLights(fixture.lights);
  if (fixture.break_at_tick) break_key_.SetBreakAt(*fixture.break_at_tick);
  system_.SetWinFlags(fixture.win_flags);
  system_.SetVersions(fixture.windows_version, fixture.dos_version);
  sound_.Load(fixture.sound);
  // Only these last two steps can fail; the services above are already set by then.
  if (!dde_.Load(fixture.dde, error)) return false;
  return desktop_.Load(fixture, error);
}

}  // namespace brisquel
