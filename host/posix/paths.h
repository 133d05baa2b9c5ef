// Where the program keeps its configuration and finds its data on Linux.
#ifndef BRISQUEL_HOST_POSIX_PATHS_H_
#define BRISQUEL_HOST_POSIX_PATHS_H_

#include <string>

namespace brisquel {

// $XDG_CONFIG_HOME/brisquel, or $HOME/.config/brisquel when XDG_CONFIG_HOME
// is unset, empty or relative (the password database's home when HOME is too).
// Created with mode 0700 when missing; the path is returned even if that fails,
// so the failure shows up where a file is written.
std::string ConfigDirectory();

// Where state that lasts for the user's session is kept:
// $XDG_RUNTIME_DIR/brisquel, or $XDG_CACHE_HOME/brisquel ($HOME/.cache/...)
// when XDG_RUNTIME_DIR is unset, empty or relative, as the desktop's own
// libraries fall back. Not created here: whoever first writes there makes
// it, with mode 0700 (see MakePrivateDirectory).
std::string RuntimeDirectory();

// mkdir -p with mode 0700 for the levels it makes; true when `path` is a
// directory afterwards.
bool MakePrivateDirectory(const std::string& path);

// The program's read-only data: the directory compiled in as
// BRISQUEL_DATA_DIR when it exists, else share/brisquel beside the
// executable's bin/ or libexec/brisquel/ when that exists (a relocated
// install), else the compiled-in directory anyway.
std::string DataDirectory();

}  // namespace brisquel

#endif  // BRISQUEL_HOST_POSIX_PATHS_H_
