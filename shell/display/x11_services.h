// The X11 desktop's services: windows through the window manager, with
// other programs' menus and controls through the accessibility bus; keys
// and the mouse through XTest; the X clipboard; the Break-key grab (with
// Ctrl+C); real time; programs started for real; the real buses.
#ifndef BRISQUEL_SHELL_DISPLAY_X11_SERVICES_H_
#define BRISQUEL_SHELL_DISPLAY_X11_SERVICES_H_

#include <memory>
#include <string>

#include "shell/console/desktop_services.h"

namespace brisquel {

// An X11ServicesMaker. What a script put on the X clipboard stays there
// after the services are gone.
std::unique_ptr<DesktopServices> MakeX11Services(const DesktopBase& base,
                                                 const std::string& display,
                                                 std::string* error);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_DISPLAY_X11_SERVICES_H_
