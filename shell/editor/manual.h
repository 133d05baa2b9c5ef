// Where the program's own manual lies, for Help > Index.
#ifndef BRISQUEL_SHELL_EDITOR_MANUAL_H_
#define BRISQUEL_SHELL_EDITOR_MANUAL_H_

#include <QString>

namespace brisquel {

// The anchor of the manual's section on using the manual.
inline constexpr char kManualHelpSection[] = "using-this-manual";

// The installed manual, else the one in the source tree; empty if neither
// exists.
QString ManualPath();

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_MANUAL_H_
