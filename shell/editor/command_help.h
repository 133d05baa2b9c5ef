// What the editor tells about a command or keyword: the syntax line and a
// sentence for each command (read from the summaries compiled in), and the
// completions offered while typing.
#ifndef BRISQUEL_SHELL_EDITOR_COMMAND_HELP_H_
#define BRISQUEL_SHELL_EDITOR_COMMAND_HELP_H_

#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

struct CommandSummary {
  std::string keyword;  // upper case, as the command table has it
  std::string syntax;
  std::string description;
};

// Lines of KEYWORD<TAB>syntax<TAB>description; a line without three fields
// is left out and counted in `malformed` when given.
std::vector<CommandSummary> ParseCommandSummaries(std::string_view text,
                                                  int* malformed = nullptr);

// The summaries compiled into the program, loaded on first use.
const std::vector<CommandSummary>& CommandSummaries();
const CommandSummary* FindCommandSummary(std::string_view keyword);

struct Completion {
  std::string word;    // as the Insert menu writes it: "GetEntry"
  std::string insert;  // its template: "GetEntry [string] [string] ..."
};

// The commands of the command table that a script can use, each with its
// Insert template ("Wait" and "Wait Until" both), sorted without regard to
// case.
std::vector<Completion> CommandCompletions();
// The numeric and string keywords, likewise.
std::vector<Completion> KeywordCompletions();

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_COMMAND_HELP_H_
