// The program on a display: the editor, or one script run with its dialogs
// as real windows.
#ifndef BRISQUEL_SHELL_EDITOR_EDITOR_APP_H_
#define BRISQUEL_SHELL_EDITOR_EDITOR_APP_H_

namespace brisquel {

struct CommandLineOptions;
struct ConsoleEnvironment;

// Exit status as the console entry gives it; a run refused because another
// copy runs on this display gives kAlreadyRunning.
inline constexpr int kAlreadyRunning = 75;

int RunEditorApp(const CommandLineOptions& options,
                 const ConsoleEnvironment& environment);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_EDITOR_APP_H_
