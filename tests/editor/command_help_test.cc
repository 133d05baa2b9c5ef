// The command summaries compiled in: one for every command of the table,
// and how their file is read.
#include "shell/editor/command_help.h"

#include <QTest>
#include <set>

#include "base/text.h"
#include "commands/command_table.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

// Checks the compiled-in summaries against the command table in both directions, then feeds the
// parser a small text with good and bad lines.
class CommandHelpTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryCommandOfTheTableHasItsSummary() {
    // Multisets keep duplicates, so a keyword summarised twice fails as surely as a missing one.
    std::multiset<std::string> summarised;
    for (const CommandSummary& summary : CommandSummaries()) {
      summarised.insert(summary.keyword);
      // The syntax is written as a script line begins.
      QVERIFY2(
          EqualsIgnoreCase(summary.syntax.substr(0, summary.keyword.size()),
                           summary.keyword),
          summary.syntax.c_str());
      QVERIFY2(summary.description.back() == '.', summary.description.c_str());
    }
    std::multiset<std::string> table;
    for (const CommandEntry& command : CommandTable()) {
      table.insert(std::string(command.keyword));
    }
    QCOMPARE(summarised, table);
  }

  void SummariesFileIsReadLineByLine() {
    // Starts at -1 so that the count must come from the parser. BEEP loses its CR, the blank line
    // is not counted, END has too few fields and STOP too many, and CALL is read without a final
    // line end: two summaries, two malformed lines.
    int malformed = -1;
    std::vector<CommandSummary> read = ParseCommandSummaries(
        "BEEP\tBeep [count]\tSounds the beep.\r\n"
        "\n"
        "END\tEnd\n"
        "STOP\tStop\tEnds.\tmore\n"
        "CALL\tCall [\"file\"]\tRuns another script.",
        &malformed);
    QCOMPARE(read.size(), size_t{2});
    QCOMPARE(read[0].keyword, std::string("BEEP"));
    QCOMPARE(read[0].description, std::string("Sounds the beep."));
    QCOMPARE(read[1].syntax, std::string("Call [\"file\"]"));
    QCOMPARE(malformed, 2);
    // Lookup ignores case; a keyword without a summary gives null.
    QVERIFY(FindCommandSummary("sendkeys") != nullptr);
    QVERIFY(FindCommandSummary("PREVCHILD") == nullptr);
  }
};

testing::RegisterEditorTest<CommandHelpTest> registered;

}  // namespace
}  // namespace brisquel

#include "command_help_test.moc"
