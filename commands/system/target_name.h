// How COPY and REN name a file after a name pattern.
#ifndef BRISQUEL_COMMANDS_SYSTEM_TARGET_NAME_H_
#define BRISQUEL_COMMANDS_SYSTEM_TARGET_NAME_H_

#include <string>
#include <string_view>

namespace brisquel {

// The name that `pattern` gives the file `found`; an empty pattern keeps the
// name. Both split at their last dot into a base and an extension, and each
// part of the pattern is read against the same part of the found name, by
// characters (UTF-8):
//   a character other than ? and * is taken as it stands;
//   ? takes the found part's character at the same position;
//   * takes the rest of the found part, and the pattern part ends there.
// Where the found name has ended (a ? past its last character, or a * in
// its last part) the result ends too, so a name without an extension keeps
// none: *.BAK gives README for README, REPORT.BAK for REPORT.TXT. The result
// has an extension only when the pattern has a dot and the extension is not
// empty. Names keep the case they have; nothing is upper-cased.
std::string MakeTargetName(std::string_view found, std::string_view pattern);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_SYSTEM_TARGET_NAME_H_
