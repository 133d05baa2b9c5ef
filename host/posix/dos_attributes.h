// DOS attributes of Linux files: read-only is the owner's missing write
// permission, directory the file type, hidden, system and archive live in the
// extended attribute user.DOSATTRIB (the one file servers and other Linux
// tools keep them in), and a name beginning with a dot is hidden too.
#ifndef BRISQUEL_HOST_POSIX_DOS_ATTRIBUTES_H_
#define BRISQUEL_HOST_POSIX_DOS_ATTRIBUTES_H_

#include <string>

namespace brisquel {

// The dos_attr bits of the file at the Linux path `path` (links followed), or
// -1 when it cannot be found.
int ReadDosAttributes(const std::string& path);

// The same for the entry `name` of the open directory `directory_fd`,
// whose path is `directory_path` (for the extended attribute, which has no
// call relative to a directory).
int ReadDosAttributesAt(int directory_fd, const std::string& directory_path,
                        const std::string& name);

// Gives the file the read-only, hidden, system and archive bits of
// `attributes` and changes nothing else: read-only takes every write
// permission away, its absence gives back only the owner's; bits of the
// extended attribute that are not ours are kept. Returns a dos_error value.
int WriteDosAttributes(const std::string& path, int attributes);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_DOS_ATTRIBUTES_H_
