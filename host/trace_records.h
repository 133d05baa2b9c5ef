// How values are written into trace records, by every backend alike, so
// that the records of the built-in desktop and a real one read the same.
#ifndef BRISQUEL_HOST_TRACE_RECORDS_H_
#define BRISQUEL_HOST_TRACE_RECORDS_H_

#include <string>
#include <string_view>

#include "host/desktop.h"

namespace brisquel {

// "text" in double quotes; a quote, a backslash and control characters are
// escaped (\" \\ \n \r \t \xHH) so that a record always stays on one line.
std::string QuoteForTrace(std::string_view text);
// [left,top,right,bottom]
std::string RectForTrace(const Rect& rect);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_TRACE_RECORDS_H_
