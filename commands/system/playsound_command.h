// PLAYSOUND: plays a sound by name, once or in a loop, waiting for it or
// not, or stops the sound that plays.
#ifndef BRISQUEL_COMMANDS_SYSTEM_PLAYSOUND_COMMAND_H_
#define BRISQUEL_COMMANDS_SYSTEM_PLAYSOUND_COMMAND_H_

#include "interp/result_code.h"
#include "interp/statement.h"

namespace brisquel {

struct Machine;

// Serves 44 PLAYSOUND: in any order at most one String (the name) and any
// number of the bare words SYNC, ASYNC, LOOP and OFF (any case; OFF stops
// the sound and ends the reading of the arguments). 103 when start-up found
// no sound library or it has no sound entry.
ResultCode PlaySoundCommand(Machine& machine, Statement& statement);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_PLAYSOUND_COMMAND_H_
