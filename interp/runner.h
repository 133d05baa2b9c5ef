// The batch runner: one job, from the script's first line until the line
// pointer passes the last one.
#ifndef BRISQUEL_INTERP_RUNNER_H_
#define BRISQUEL_INTERP_RUNNER_H_

#include <string>

namespace brisquel {

struct Machine;

// Runs the script held in machine.script. Returns 1; how the job ended is in
// machine.runner.job_end.
int RunScript(Machine& machine);

// Line `index` of the script as the runner reads it: at most 255 bytes, cut
// on a character boundary.
std::string ReadScriptLine(Machine& machine, int index);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_RUNNER_H_
