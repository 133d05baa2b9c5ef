// The main window: menus, Insert templates, Edit menu states, Goto line,
// Run, Help, the keys and the status bar.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include "base/text.h"
#include "commands/command_table.h"
#include "interp/numeric_keywords.h"
#include "interp/string_keywords.h"
#include "shell/editor/insert_templates.h"
#include "shell/editor/manual.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

using testing::EditorFixture;

// The index counts from 0 along the menu bar, so 2 is Insert. It must be in range, and the result
// is null for an entry without a menu.
QMenu* TopMenu(EditorWindow& window, int index) {
  return window.menuBar()->actions().at(index)->menu();
}

// Tests that need a window build their own, but the clipboard belongs to the whole application, so
// a test that depends on it sets it first.
class EditorWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Every item the menu resource gives stays at its place with its id and
  // caption; what the editor adds comes after them.
  void MenusKeepTheirItemsAtTheirPlaces_data() {
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("id");  // 0: separator or sub-menu
    QTest::addColumn<QString>("caption");
    struct Row {
      int menu, position, id;
      const char* caption;
    };
    // Positions count separators as well: Goto is at 4 in the Edit menu because the separator
    // before it takes 3.
    const Row rows[] = {
        {0, 0, 1501, "&New..."},
        {0, 1, 1502, "&Open..."},
        {0, 2, 1504, "&Run..."},
        {0, 3, 0, "-"},
        {0, 4, 1505, "&Save"},
        {0, 5, 1506, "Save &As..."},
        {0, 6, 0, "-"},
        {0, 7, 1509, "E&xit"},
        {1, 0, 1522, "Cu&t"},
        {1, 1, 1523, "&Copy"},
        {1, 2, 1524, "&Paste"},
        {1, 3, 0, "-"},
        {1, 4, 1533, "&Goto..."},
        {2, 0, 0, "&Command (A-M)"},
        {2, 1, 0, "Command (N-&Z)"},
        {2, 2, 0, "&Keyword"},
        {3, 0, 1563, "&Index..."},
        {3, 1, 1561, "&How to use Help..."},
        {3, 2, 0, "-"},
        {3, 3, 1564, "&About Brisquel..."},
    };
    for (const Row& row : rows) {
      // Menu and position go into the row's name because captions repeat: "0.3 -" and "0.6 -" are
      // both separators.
      QTest::addRow("%d.%d %s", row.menu, row.position, row.caption)
          << row.menu << row.position << row.id << QString(row.caption);
    }
  }
  void MenusKeepTheirItemsAtTheirPlaces() {
    QFETCH(int, menu);
    QFETCH(int, position);
    QFETCH(int, id);
    QFETCH(QString, caption);
    EditorFixture f;
    QStringList top;
    for (QAction* action : f.window.menuBar()->actions()) top << action->text();
    // Only the first four titles are compared, which leaves room for menus added after Help.
    QCOMPARE(top.mid(0, 4),
             QStringList({"&File", "&Edit", "&Insert", "&Help"}));
    QList<QAction*> items = TopMenu(f.window, menu)->actions();
    // This has to come before the indexing below, which must not go past the end of the menu.
    QVERIFY(position < items.size());
    QAction* item = items[position];
    // A separator has no caption to compare, so it is turned into the "-" the table uses.
    QCOMPARE(item->isSeparator() ? QString("-") : item->text(), caption);
    if (id != 0) {
      QCOMPARE(item->data().toInt(), id);
      // Looking the id up has to give the very action in the menu, not a second one with the same
      // caption; otherwise enabling one would leave the other as it was.
      QCOMPARE(f.window.Action(id), item);
    }
    QCOMPARE(f.Title(), std::string("Brisquel - (untitled)"));
    QCOMPARE(f.window.Editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
  }

  void InsertItemsKeepTheirCaptionsIdsAndSubMenus() {
    EditorFixture f;
    QList<QAction*> subs = TopMenu(f.window, 2)->actions();
    int longest = 0;
    for (size_t i = 0; i < InsertMenus().size(); ++i) {
      const InsertMenu& sub = InsertMenus()[i];
      QCOMPARE(subs[int(i)]->text(), QString(sub.title));
      // The sub-menu holds family menus, each holding items of its list.
      std::map<int, QString> found;
      for (QAction* family : subs[int(i)]->menu()->actions()) {
        QVERIFY(family->menu() != nullptr);
        // The longest single family over all sub-menus is kept for the size check below.
        longest = std::max<int>(longest, family->menu()->actions().size());
        for (QAction* action : family->menu()->actions()) {
          found[action->data().toInt()] = action->text();
        }
      }
      // Both sides become maps from id to caption, so a missing, extra or renamed item shows up,
      // while the family an item sits in and its order there do not matter.
      std::map<int, QString> listed;
      for (const InsertItem& item : sub.items) listed[item.id] = item.caption;
      QCOMPARE(found, listed);
    }
    // Short enough to read on a small screen.
    QVERIFY2(longest <= 20, qPrintable(QString::number(longest)));
    // The item shows what it inserts.
    QCOMPARE(f.window.Action(224)->toolTip(),
             QString("For [integer variable] [integer] [integer] {integer}"));
  }

  // The command sub-menus insert commands, the keyword one keywords: each
  // item's first word is one of the interpreter's own tables.
  void InsertItemsBeginWithAKeywordOfTheTables() {
    std::span<const InsertMenu> menus = InsertMenus();
    // The test below takes the first two menus for commands and the third for keywords, so a
    // change in their number has to stop it here.
    QCOMPARE(menus.size(), size_t{3});
    for (size_t i = 0; i < menus.size(); ++i) {
      const bool commands = i < 2;
      for (const InsertItem& item : menus[i].items) {
        const std::string_view text = item.Template();
        // A template of one word has no space; find then gives npos and substr takes the whole
        // text. "Left [string] [integer]" gives LEFT.
        const std::string word = Utf8Upper(text.substr(0, text.find(' ')));
        // The command lookup gives 0 for an unknown word. A keyword found must also bear exactly
        // this name, so a hit on an entry of another name does not count.
        const bool found = commands
                               ? CommandNumber(word) != 0
                               : (FindNumericKeyword(word) != nullptr &&
                                  FindNumericKeyword(word)->name == word) ||
                                     (FindStringKeyword(word) != nullptr &&
                                      FindStringKeyword(word)->name == word);
        QVERIFY2(found, item.caption);
      }
    }
  }

  void InsertReplacesTheSelection_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("select_from");  // -1: caret at the end
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");
    // The three characters "abc" at 2 give way to "Activate [string]", 17 long, so the caret ends
    // at 2 + 17 = 19.
    QTest::newRow("selection replaced")
        << "x abc y" << 2 << 201 << "x Activate [string] y" << 19;
    // No space is put between the old text and the new: the caret ends at 1 + 53 = 54.
    QTest::newRow("at the caret, nothing added")
        << "a" << -1 << 226
        << "aGetEntry [string] [string] [string variable] [string]" << 54;
    // Left is both a keyword and a command. The id decides which template goes in, 507 with
    // arguments and 233 in the next row without.
    QTest::newRow("keyword Left has arguments")
        << "" << -1 << 507 << "Left [string] [integer]" << 23;
    QTest::newRow("command Left has none") << "" << -1 << 233 << "Left" << 4;
    QTest::newRow("item without template")
        << "" << -1 << 282 << "GetDesktop" << 10;
    QTest::newRow("unknown id inserts nothing") << "" << -1 << 599 << "" << 0;
  }
  void InsertReplacesTheSelection() {
    QFETCH(QString, before);
    QFETCH(int, select_from);
    QFETCH(int, id);
    QFETCH(QString, after);
    QFETCH(int, caret);
    EditorFixture f;
    f.window.ReplaceText(before.toStdString(), "T.BSQ", "/t");
    QTextCursor cursor = f.window.Editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    if (select_from >= 0) {
      // The first call moves anchor and caret together; the second moves only the caret, which
      // selects three characters.
      cursor.setPosition(select_from);
      cursor.setPosition(select_from + 3, QTextCursor::KeepAnchor);
    }
    f.window.Editor()->setTextCursor(cursor);
    // Filling the editor and selecting must leave it unmodified, so that the last check speaks of
    // the insertion alone.
    QVERIFY(!f.window.Modified());
    f.window.Command(id);
    QCOMPARE(f.window.Editor()->toPlainText(), after);
    QCOMPARE(f.window.Editor()->textCursor().position(), caret);
    // The unknown id leaves the text as it was, so it must not set the modified state either.
    QCOMPARE(f.window.Modified(), after != before);
  }

  void EditMenuFollowsSelectionAndClipboard() {
    EditorFixture f;
    f.Type("abc");
    // Text left by an earlier test would otherwise enable Paste.
    QApplication::clipboard()->clear();
    // The states are brought up to date when the menu is about to show. The menu is never opened
    // here, so the signal is sent by hand, and again after the selection changes.
    emit f.window.EditMenu()->aboutToShow();
    QVERIFY(!f.window.Action(menu_id::kCut)->isEnabled());
    QVERIFY(!f.window.Action(menu_id::kCopy)->isEnabled());
    QVERIFY(!f.window.Action(menu_id::kPaste)->isEnabled());
    QVERIFY(f.window.Action(menu_id::kGoto)->isEnabled());

    f.window.Editor()->selectAll();
    f.window.Command(menu_id::kCopy);
    emit f.window.EditMenu()->aboutToShow();
    QVERIFY(f.window.Action(menu_id::kCut)->isEnabled());
    QVERIFY(f.window.Action(menu_id::kCopy)->isEnabled());
    QVERIFY(f.window.Action(menu_id::kPaste)->isEnabled());
    QCOMPARE(QApplication::clipboard()->text(), QString("abc"));

    // Copy left the selection in place, so Cut takes all the text.
    f.window.Command(menu_id::kCut);
    QCOMPARE(f.Text(), std::string());
    QVERIFY(f.window.Modified());
    // The first paste leaves the caret behind its text with nothing selected, so the second adds
    // to it instead of replacing it.
    f.window.Command(menu_id::kPaste);
    f.window.Command(menu_id::kPaste);
    QCOMPARE(f.Text(), std::string("abcabc"));
  }

  void GotoLine_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("line");  // 0: refused
    QTest::newRow("third line") << "3" << 3;
    QTest::newRow("last line") << "5" << 5;
    QTest::newRow("only the first operand counts") << "3 abc" << 3;
    // 65539 is 65536 + 3, so its low 16 bits are 3.
    QTest::newRow("low 16 bits") << "65539" << 3;
    // LINES reads the machine's item counter, which the test sets to 2.
    QTest::newRow("a numeric keyword") << "LINES" << 2;
    QTest::newRow("zero") << "0" << 0;
    // The text has five lines, so 6 is the first number refused at the upper end.
    QTest::newRow("past the end") << "6" << 0;
    QTest::newRow("not a number") << "x" << 0;
    QTest::newRow("negative") << "-2" << 0;
  }
  void GotoLine() {
    QFETCH(QString, answer);
    QFETCH(int, line);
    EditorFixture f;
    // Each "\r\n" must make one line break; counted as two, the lines would not match the table.
    f.window.ReplaceText("one\r\ntwo\r\nthree\r\nfour\r\nfive", "G.BSQ", "/g");
    f.machine.item_counter = 2;
    f.test.dialogs.texts.push_back(answer.toStdString());
    f.window.Command(menu_id::kGoto);
    std::vector<std::string> expected = {"Goto: Goto which line number?"};
    // A refused answer adds a second box after the prompt.
    if (line == 0) expected.push_back("Brisquel: Not a valid line number.");
    QCOMPARE(f.Shown(), expected);
    QTextCursor cursor = f.window.Editor()->textCursor();
    QCOMPARE(cursor.hasSelection(), false);
    // Blocks count from 0 and the answer from 1. After a refusal the caret is still on the first
    // line.
    QCOMPARE(cursor.blockNumber() + 1, line == 0 ? 1 : line);
    QCOMPARE(cursor.positionInBlock(), 0);
  }

  void GotoCancelledDoesNothing() {
    EditorFixture f;
    f.window.ReplaceText("a\nb", "G.BSQ", "/g");
    // The recording dialogs take this text as the dialog being cancelled.
    f.test.dialogs.texts.push_back("!cancel");
    f.window.Command(menu_id::kGoto);
    // Only the prompt was shown: cancelling is not treated as a wrong line number.
    QCOMPARE(f.Shown().size(), size_t{1});
  }

  void RunHidesTheWindowAndReadsTheEditor() {
    EditorFixture f;
    f.Type("first\nsecond");
    bool hidden = false;
    std::string seen;
    // The handler stands in for a job and only records what it sees; the checks follow after the
    // run. Line counts from 0, so Line(1) is "second".
    f.window.SetRunHandler([&] {
      hidden = f.window.isHidden();
      seen = f.window.Line(1) + "/" + std::to_string(f.window.LineCount());
      return JobReport();
    });
    f.window.Command(menu_id::kRun);
    QVERIFY(hidden);
    QCOMPARE(seen, std::string("second/2"));
    // The window comes back by itself once the handler returns.
    QVERIFY(f.window.isVisible());
    QVERIFY(f.window.Modified());  // a run is no save
  }

  void ShortcutsTriggerTheirActions_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("id");
    struct Row {
      const char* keys;
      int id;
    };
    // Redo and Goto each have two rows, since both of their key sequences have to work.
    const Row rows[] = {
        {"Ctrl+N", menu_id::kNew},
        {"Ctrl+O", menu_id::kOpen},
        {"F5", menu_id::kRun},
        {"Ctrl+S", menu_id::kSave},
        {"Ctrl+Shift+S", menu_id::kSaveAs},
        {"Ctrl+Q", menu_id::kExit},
        {"Ctrl+X", menu_id::kCut},
        {"Ctrl+C", menu_id::kCopy},
        {"Ctrl+V", menu_id::kPaste},
        {"Ctrl+Z", menu_id::kUndo},
        {"Ctrl+Shift+Z", menu_id::kRedo},
        {"Ctrl+Y", menu_id::kRedo},
        {"Ctrl+F", menu_id::kFind},
        {"F3", menu_id::kFindNext},
        {"Shift+F3", menu_id::kFindPrevious},
        {"Ctrl+H", menu_id::kReplace},
        {"Ctrl+G", menu_id::kGoto},
        {"Ctrl+L", menu_id::kGoto},
        {"F12", menu_id::kJumpToPartner},
        {"Ctrl+A", menu_id::kSelectAll},
        {"F1", menu_id::kHelpIndex},
    };
    for (const Row& row : rows) QTest::newRow(row.keys) << row.keys << row.id;
  }
  void ShortcutsTriggerTheirActions() {
    QFETCH(QString, keys);
    QFETCH(int, id);
    EditorFixture f;
    f.window.SetRunHandler([] { return JobReport(); });
    f.window.SetUrlOpener([](const QUrl&) { return true; });
    // Every action enabled: a selection, text on the clipboard, a step to
    // undo and one to redo.
    f.Type("Beep 1\n");
    f.Type("End");
    // The undo comes after both pieces of typing and no edit follows it, because a new edit would
    // throw the redo step away.
    f.window.Editor()->undo();
    f.window.Editor()->selectAll();
    QApplication::clipboard()->setText("Beep 2");
    f.window.activateWindow();
    // Shortcuts are matched only in the active window, so the keys must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.window.Editor()->setFocus();
    QSignalSpy triggered(f.window.Action(id), &QAction::triggered);
    QTest::keySequence(f.window.Editor(), QKeySequence(keys));
    // The editor widget has keys of its own for copying or undoing. If it took them, or if two
    // actions shared a sequence, the count would be 0.
    QCOMPARE(triggered.count(), 1);
  }

  void StatusBarShowsPlaceModifiedStateAndDesktop() {
    EditorFixture f;
    f.window.SetDesktopDescription("built-in desktop");
    QCOMPARE(f.window.StatusDesktop(), QString("Runs on the built-in desktop"));
    QCOMPARE(f.window.StatusModified(), QString());
    f.Type("Beep 1\nEnd");
    // The caret stands behind "End" on the second line. Both numbers count from 1, so three
    // characters before it make column 4.
    QCOMPARE(f.window.StatusPosition(), QString("Ln 2, Col 4"));
    QCOMPARE(f.window.StatusModified(), QString("Modified"));
    // The file name must be queued before Save As asks for it.
    f.Choose("s.bsq");
    f.window.Command(menu_id::kSaveAs);
    QCOMPARE(f.window.StatusModified(), QString());
    // The title keeps its form; the state is in the status bar.
    QCOMPARE(f.Title(), std::string("Brisquel - s.bsq"));
  }

  void HelpOpensTheManual() {
    EditorFixture f;
    std::vector<QUrl> opened;
    // Returning true tells the window that the page was opened; the next test returns false and
    // gets the editor's own manual window.
    f.window.SetUrlOpener([&](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
    f.window.Command(menu_id::kHelpIndex);
    f.window.Command(menu_id::kHelpOnHelp);
    QCOMPARE(opened.size(), size_t{2});
    QVERIFY(opened[0].isLocalFile());
    QVERIFY(opened[0].toLocalFile().endsWith("manual.html"));
    QVERIFY(QFile::exists(opened[0].toLocalFile()));
    QCOMPARE(opened[0].fragment(), QString());
    QCOMPARE(opened[1].fragment(), QString("using-this-manual"));
    // The page is read so that the fragment can be checked against it: a link to an id the page
    // lacks would open at the top.
    QByteArray manual = [&] {
      QFile file(opened[0].toLocalFile());
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }();
    QVERIFY(manual.contains("id=\"using-this-manual\""));
  }

  void HelpWithoutABrowserShowsTheManualItself() {
    EditorFixture f;
    f.window.SetUrlOpener([](const QUrl&) { return false; });
    f.window.Command(menu_id::kHelpOnHelp);
    // Falling back to the own window is no error, so no box may appear.
    QCOMPARE(f.Shown(), std::vector<std::string>());
    ManualWindow* manual = f.window.Manual();
    QVERIFY(manual != nullptr);
    QVERIFY(manual->isVisible());
    QUrl shown = manual->browser()->source();
    QVERIFY(shown.toLocalFile().endsWith("manual.html"));
    QCOMPARE(shown.fragment(), QString("using-this-manual"));
    QVERIFY(manual->browser()->toPlainText().contains("Using this manual"));
    // Asked again, the same window comes back.
    f.window.Command(menu_id::kHelpIndex);
    // The pointers are compared, so a second window with the same page would fail.
    QCOMPARE(f.window.Manual(), manual);
    // Its field finds in the page, round the end.
    auto* find = manual->findChild<QLineEdit*>("FindInManual");
    QVERIFY(find != nullptr);
    find->setText("script files");
    // Each Return has to land on a match again, going round to the start after the last one. The
    // case is evened out because the page may write the words with capitals.
    for (int i = 0; i < 3; ++i) {
      QTest::keyClick(find, Qt::Key_Return);
      QCOMPARE(manual->browser()->textCursor().selectedText().toLower(),
               QString("script files"));
    }
  }
};

// The name is the same as in the other test file, but the unnamed namespace keeps the two apart.
testing::RegisterEditorTest<EditorWindowTest> registered;

}  // namespace
}  // namespace brisquel

#include "editor_window_test.moc"
