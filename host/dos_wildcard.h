// DOS-style file-name wildcards, stretched to the long names of Linux.
#ifndef BRISQUEL_HOST_DOS_WILDCARD_H_
#define BRISQUEL_HOST_DOS_WILDCARD_H_

#include <string_view>

namespace brisquel {

// True when `name` (a bare file name, no directory) matches `pattern`,
// without regard to case:
//   *  any run of characters, dots included ("*" finds every name);
//   ?  one character other than a dot, or nothing at the end of the name or
//      before a dot (so FILE??.TXT finds FILE.TXT as DOS does);
//   a name without a dot also matches as if it ended in one, so "*.*",
//   "README.*" and "*." find README.
// Characters are whole UTF-8 characters, never single bytes.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// Whether a directory entry with `attributes` (dos_attr bits) is reported by
// a search with `attribute_mask`: hidden, system, directory and volume
// entries only when their bit is in the mask; plain, read-only and archive
// files always.
bool DosAttributesMatch(int attributes, int attribute_mask);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_DOS_WILDCARD_H_
