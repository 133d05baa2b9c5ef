// The assignment line: `#A = 5`, `$[3] = "x" & $B`, performed on the spot.
#ifndef BRISQUEL_INTERP_ASSIGNMENT_H_
#define BRISQUEL_INTERP_ASSIGNMENT_H_

#include <string>
#include <string_view>

#include "interp/result_code.h"
#include "interp/scanner.h"

namespace brisquel {

struct Machine;

// The offset of the first '=' from `pos` on, or -1.
int FindEqualSign(std::string_view line, int pos);

// `target` is the variable named at `start`, where the statement begins.
// Returns 8192 when the value was stored; otherwise the variable keeps its
// value and the code says why (3, 104, 512, 514, 515, 516, 517, 518).
// `scratch` is a reusable buffer for a text value.
ResultCode PerformAssignment(Machine& machine, std::string_view line, int start,
                             VariableRef target, std::string* scratch);

}  // namespace brisquel

#endif  // BRISQUEL_INTERP_ASSIGNMENT_H_
