/*
 * Marks the limit as reached, then writes and flushes one message with the seconds, the awaited
 * thing and an excerpt that withholds NETCONNECT's arguments.
 */
#include "host/terminal/console_wait_limit.h"

#include <ostream>

#include "host/terminal/error_dialog.h"

namespace brisquel {

void ConsoleWaitLimit::Reached(int line, std::string_view line_text,
                               std::string_view what) {
  reached_ = true;
  *err_ << "brisquel: line " << line << ": waited " << seconds_
        << (seconds_ == 1 ? " second" : " seconds") << " for " << what
        << "; --wait-limit ends the job\n"
        << ScriptLineExcerpt(line, line_text) << std::flush;
}

}  // namespace brisquel
