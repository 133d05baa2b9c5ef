// Lists the command table and the numeric and string keyword tables, one
// row a line, tab-separated, in table order,
//   command  <number>  <KEYWORD>
//   numeric  <number>  <KEYWORD>  text|-      (text: takes a string after it)
//   string   <number>  <KEYWORD>  arguments|-
// into the file named by its argument (standard output without one). The
// reference's generator builds its index from this, so that the manual
// lists exactly what the interpreter knows.
#include <cstdio>
#include <span>

#include "commands/command_table.h"
#include "interp/numeric_keywords.h"
#include "interp/string_keywords.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: brisquel_keywords [FILE]\n");
    return 64;
  }
  if (argc == 2 && std::freopen(argv[1], "w", stdout) == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  int number = 0;
  for (const brisquel::CommandEntry& entry : brisquel::CommandTable()) {
    std::printf("command\t%d\t%.*s\n", ++number,
                static_cast<int>(entry.keyword.size()), entry.keyword.data());
  }
  number = 0;
  for (const brisquel::NumericKeyword& keyword : brisquel::NumericKeywords()) {
    std::printf("numeric\t%d\t%.*s\t%s\n", ++number,
                static_cast<int>(keyword.name.size()), keyword.name.data(),
                keyword.of_text != nullptr ? "text" : "-");
  }
  number = 0;
  for (const brisquel::StringKeyword& keyword : brisquel::StringKeywords()) {
    std::printf("string\t%d\t%.*s\t%s\n", ++number,
                static_cast<int>(keyword.name.size()), keyword.name.data(),
                keyword.takes_arguments() ? "arguments" : "-");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
