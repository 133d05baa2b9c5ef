/*
 * Builds one Open or Save As request out of option bits and the caller's texts, shows it, and
 * hands the chosen path and file name back through the same two strings. RunFileDialog takes its
 * filters from ParseFileTypeList, which splits a bar-separated list into pairs.
 */
#include "commands/windows/file_dialog_routine.h"

#include "host/dialogs.h"

namespace brisquel {

std::vector<std::pair<std::string, std::string>> ParseFileTypeList(
    std::string_view list) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < list.size()) {
    size_t bar = list.find('|', start);
    // A last text without a closing bar still counts, so "A|*.A" and "A|*.A|" give the same pair.
    if (bar == std::string_view::npos) bar = list.size();
    parts.emplace_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    // The list ends at the first empty text, as a double zero would end it.
    if (parts[i].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

int RunFileDialog(DialogService& dialogs, int flags, std::string* name,
                  std::string* path) {
  if (flags < 0 || flags > 15) return file_dialog::kBadFlags;
  FileDialogRequest request;
  request.save = (flags & file_dialog::kSaveAs) != 0;
  if ((flags & file_dialog::kCallerTitle) != 0) {
    request.title = *name;
    name->clear();
  } else {
    request.title = request.save ? kSaveDialogTitle : kOpenDialogTitle;
    request.default_extension = "BSQ";
  }
  request.read_only_box = (flags & file_dialog::kReadOnlyBox) != 0;
  bool caller_types = (flags & file_dialog::kCallerFileTypes) != 0;
  // The type list has to be read from path here, before the chosen path replaces it.
  request.filters = ParseFileTypeList(caller_types ? std::string_view(*path)
                                                   : kDefaultFileTypes);
  // Only a Save As with the built-in file types asks before overwriting: flags 1 ask, flags 9 do
  // not.
  request.overwrite_prompt = request.save && !caller_types;
  std::string chosen;
  if (!dialogs.FileDialog(request, &chosen) || chosen.empty()) {
    return file_dialog::kCancelled;
  }
  *path = chosen;
  size_t slash = chosen.find_last_of("/\\");
  *name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  return file_dialog::kChosen;
}

}  // namespace brisquel
