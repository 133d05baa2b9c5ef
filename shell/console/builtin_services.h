// The built-in desktop's services: its windows, keys, mouse and virtual
// clock; its Break key (with Ctrl+C); a clipboard of its own; the fixture's
// programs, and any other program started for real; the fixture's bus
// services, and the real buses for any other.
#ifndef BRISQUEL_SHELL_CONSOLE_BUILTIN_SERVICES_H_
#define BRISQUEL_SHELL_CONSOLE_BUILTIN_SERVICES_H_

#include <memory>
#include <optional>
#include <string>

#include "shell/console/desktop_services.h"

namespace brisquel {

// `clipboard` is the fixture's clipboard text, if it has one.
std::unique_ptr<DesktopServices> MakeBuiltInServices(
    const DesktopBase& base, std::optional<std::string> clipboard);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_CONSOLE_BUILTIN_SERVICES_H_
