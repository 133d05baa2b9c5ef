// The built-in desktop's services in one bundle, set up from a fixture: the
// clock, the desktop, the keyboard, the mouse, the Break key, the system
// facts, the sound library and the other programs' services.
// Dialogs, profiles and files come from elsewhere.
#ifndef BRISQUEL_HOST_SIM_SIM_HOST_H_
#define BRISQUEL_HOST_SIM_SIM_HOST_H_

#include <string>

#include "host/break_key.h"
#include "host/sim/sim_break_key.h"
#include "host/sim/sim_clock.h"
#include "host/sim/sim_dde.h"
#include "host/sim/sim_desktop.h"
#include "host/sim/sim_fixture.h"
#include "host/sim/sim_keyboard.h"
#include "host/sim/sim_mouse.h"
#include "host/sim/sim_sound.h"
#include "host/sim/sim_system_info.h"
#include "host/trace.h"

namespace brisquel {

class SimHost {
 public:
  // `trace` and `terminal_break` (which may be null) must outlive it.
  SimHost(Trace& trace, BreakKey* terminal_break, std::string windows_directory,
          std::string system_directory);
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // Applies the fixture to every service. REQUIRES: called at most once,
  // before the services are used.
  bool Load(const SimFixture& fixture, std::string* error);

  SimClock& clock() { return clock_; }
  SimDesktop& desktop() { return desktop_; }
  SimKeyboard& keyboard() { return keyboard_; }
  SimMouse& mouse() { return mouse_; }
  SimBreakKey& break_key() { return break_key_; }
  SimSystemInfo& system() { return system_; }
  SimSound& sound() { return sound_; }
  SimDde& dde() { return dde_; }

 private:
  SimClock clock_;
  SimDesktop desktop_;
  SimKeyboard keyboard_;
  SimMouse mouse_;
  SimBreakKey break_key_;
  SimSystemInfo system_;
  SimSound sound_;
  SimDde dde_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_SIM_SIM_HOST_H_
