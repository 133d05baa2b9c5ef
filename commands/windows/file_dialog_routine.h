// The file-dialog routine shared by the editor's Open and Save As and by
// COMMFILEBOX: turns option flags and the caller's texts into one Open or
// Save As dialog.
#ifndef BRISQUEL_COMMANDS_WINDOWS_FILE_DIALOG_ROUTINE_H_
#define BRISQUEL_COMMANDS_WINDOWS_FILE_DIALOG_ROUTINE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisquel {

class DialogService;

namespace file_dialog {
inline constexpr int kSaveAs = 1;           // clear: Open
inline constexpr int kCallerTitle = 2;      // title from the name text
inline constexpr int kReadOnlyBox = 4;      // show the read-only box
inline constexpr int kCallerFileTypes = 8;  // file types from the path text

inline constexpr int kChosen = 0;
inline constexpr int kCancelled = 1;
inline constexpr int kBadFlags = 32;
}  // namespace file_dialog

inline constexpr std::string_view kDefaultFileTypes =
    "Brisquel Files (*.BSQ)|*.BSQ|All Files (*.*)|*.*|";
inline constexpr std::string_view kOpenDialogTitle = "Brisquel - Open File";
inline constexpr std::string_view kSaveDialogTitle = "Brisquel - Save File As";

// "Text|pattern|Text|pattern|" as (description, pattern) pairs; a last
// description without its pattern is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileTypeList(
    std::string_view list);

// With kCallerTitle, `name` holds the title on entry; with kCallerFileTypes,
// `path` holds the file-type list. On kChosen, `path` receives the full path
// and `name` the name without directory; otherwise both keep what they held
// (with kCallerTitle `name` has been emptied). Flags outside 0..15 give
// kBadFlags and show nothing.
int RunFileDialog(DialogService& dialogs, int flags, std::string* name,
                  std::string* path);

}  // namespace brisquel

#endif  // BRISQUEL_COMMANDS_WINDOWS_FILE_DIALOG_ROUTINE_H_
