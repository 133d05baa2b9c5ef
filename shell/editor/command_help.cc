/*
 * Supplies the editor with one-line command summaries and with completion entries. The summaries
 * are parsed once from a tab-separated resource and then searched by keyword. The completions join
 * the interpreter's command and keyword tables to the Insert menus, which supply the caption and
 * the template text. The last Insert menu serves the keywords and the ones before it the commands,
 * so the order of the menus matters.
 */
#include "shell/editor/command_help.h"

#include <QFile>
#include <algorithm>

#include "base/text.h"
#include "commands/command_table.h"
#include "interp/numeric_keywords.h"
#include "interp/string_keywords.h"
#include "shell/editor/insert_templates.h"
#include "shell/editor/pictures.h"

namespace brisquel {
namespace {

// Empty fields are kept: "a\t\tb" gives "a", "" and "b", and an empty line gives one empty field.
// The results are views into `line` and last no longer than its text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    // For the last field `tab` is npos, and the huge count that results is clipped by substr to
    // the end of the line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

bool IsCommandMenu(const InsertMenu& menu) {
  // Menus are told apart by the address of their items, so the last menu must not share its item
  // array with another.
  return menu.items.data() != InsertMenus().back().items.data();
}

// The first word of an Insert caption ("Wait" of "Wait Until").
std::string_view FirstWord(std::string_view caption) {
  return caption.substr(0, caption.find(' '));
}

void SortByWord(std::vector<Completion>* entries) {
  // Compares capitals, so case does not affect the order; the stable sort leaves equal words in
  // the order they were added.
  std::stable_sort(entries->begin(), entries->end(),
                   [](const Completion& a, const Completion& b) {
                     return Utf8Upper(a.word) < Utf8Upper(b.word);
                   });
}

// A keyword with an item in the last Insert menu takes that item's caption and template. One
// without is still offered, with its own name as both word and inserted text.
template <typename Keywords>
void AddKeywords(const Keywords& keywords, std::vector<Completion>* entries) {
  const InsertMenu& menu = InsertMenus().back();
  for (const auto& keyword : keywords) {
    auto item = std::find_if(menu.items.begin(), menu.items.end(),
                             [&](const InsertItem& i) {
                               return EqualsIgnoreCase(i.caption, keyword.name);
                             });
    if (item != menu.items.end()) {
      entries->push_back({item->caption, std::string(item->Template())});
    } else {
      entries->push_back(
          {std::string(keyword.name), std::string(keyword.name)});
    }
  }
}

}  // namespace

std::vector<CommandSummary> ParseCommandSummaries(std::string_view text,
                                                  int* malformed) {
  std::vector<CommandSummary> summaries;
  int bad = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view()
                                         : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::vector<std::string_view> fields = SplitTabs(line);
    // Exactly three non-empty fields are required, so a stray tab inside a description makes four
    // and the line is counted as malformed. Blank lines were skipped before this and are not
    // counted.
    if (fields.size() != 3 || fields[0].empty() || fields[1].empty() ||
        fields[2].empty()) {
      ++bad;
      continue;
    }
    summaries.push_back({std::string(fields[0]), std::string(fields[1]),
                         std::string(fields[2])});
  }
  if (malformed != nullptr) *malformed = bad;
  return summaries;
}

const std::vector<CommandSummary>& CommandSummaries() {
  // Filled at the first call and kept for the life of the program. If the resource cannot be
  // opened, the list stays empty and no second attempt is made.
  static const std::vector<CommandSummary> summaries = [] {
    // A ":/" path is found only among registered resources, so this comes before the open.
    InitEditorResources();
    QFile file(":/brisquel/command_summaries.tsv");
    if (!file.open(QIODevice::ReadOnly)) return std::vector<CommandSummary>();
    QByteArray bytes = file.readAll();
    return ParseCommandSummaries(
        std::string_view(bytes.constData(), bytes.size()));
  }();
  return summaries;
}

// The first match wins. The pointer leads into the static list, so it stays valid and the caller
// must not delete it.
const CommandSummary* FindCommandSummary(std::string_view keyword) {
  for (const CommandSummary& summary : CommandSummaries()) {
    if (EqualsIgnoreCase(summary.keyword, keyword)) return &summary;
  }
  return nullptr;
}

std::vector<Completion> CommandCompletions() {
  std::vector<Completion> entries;
  for (const CommandEntry& command : CommandTable()) {
    for (const InsertMenu& menu : InsertMenus()) {
      if (!IsCommandMenu(menu)) continue;
      for (const InsertItem& item : menu.items) {
        // One command may give several entries, as every caption that starts with its keyword
        // matches: "Wait Until" is found under "Wait". A command with no such caption gives none.
        if (EqualsIgnoreCase(FirstWord(item.caption), command.keyword)) {
          entries.push_back({item.caption, std::string(item.Template())});
        }
      }
    }
  }
  SortByWord(&entries);
  return entries;
}

std::vector<Completion> KeywordCompletions() {
  std::vector<Completion> entries;
  AddKeywords(NumericKeywords(), &entries);
  AddKeywords(StringKeywords(), &entries);
  SortByWord(&entries);
  return entries;
}

}  // namespace brisquel
