// The small scanners shared by the parser and the evaluators. Positions are
// byte offsets from the start of the line (always below 256); each routine
// returns the offset of the next argument, kEndOfLine (256) when the line
// ends, or a ResultCode of 257 or more.
#ifndef BRISQUEL_INTERP_SCANNER_H_
#define BRISQUEL_INTERP_SCANNER_H_

#include <cstdint>
#include <string_view>

namespace brisquel {

struct Machine;

struct VariableRef {
  uint16_t type = 0;  // 0 when the text is no variable reference
  uint16_t index = 0;
};

int SkipSpaces(std::string_view line, int pos);
int NextArgOffset(std::string_view line, int pos);
// Reads #A, $[n] … at `pos`. Returns 0 with type 0 when there is none; 512
// when nothing follows the prefix (type set, index 0); 518 when an array
// reference lacks its `]`; else the next-argument offset or 256.
int ParseVariableRef(Machine& machine, std::string_view line, int pos,
                     VariableRef* ref);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_SCANNER_H_
