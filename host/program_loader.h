// Starting other programs from a command line, without waiting for them.
// Called on the runner's thread only. A program that cannot be started (or
// a loader that starts none) answers `started` false with the reason.
#ifndef BRISQUEL_HOST_PROGRAM_LOADER_H_
#define BRISQUEL_HOST_PROGRAM_LOADER_H_

#include <string>
#include <string_view>

#include "host/desktop.h"

namespace brisquel {

struct StartResult {
  bool started = false;
  // Why it did not start, in the backend's own numbering (errno on Linux);
  // 0 when it started. Only for diagnostics: scripts never see it.
  int error = 0;
  long pid = 0;  // the new program's process id when it started
  // Why it did not start, in the system's words ("No such file or
  // directory"), for the trace; empty when it started or none is known.
  std::string reason;
};

class ProgramLoader {
 public:
  virtual ~ProgramLoader() = default;

  // Starts the program that `command_line` names (its file name, then its
  // parameters) and returns as soon as it runs or has failed to. `show` is
  // the state its first window should open in; a loader that cannot apply
  // it leaves that to the desktop (Desktop::ExpectProgramWindow).
  virtual StartResult Start(std::string_view command_line,
                            ShowCommand show) = 0;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_PROGRAM_LOADER_H_
