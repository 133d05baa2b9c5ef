// The main window: menus, Insert templates, Edit menu states, Goto line,
// Run and Help.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include "shell/editor/insert_templates.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

using testing::EditorFixture;

QStringList Captions(QMenu* menu) {
  QStringList captions;
  for (QAction* action : menu->actions()) {
    captions << (action->isSeparator() ? "-" : action->text());
  }
  return captions;
}

QMenu* TopMenu(EditorWindow& window, int index) {
  return window.menuBar()->actions().at(index)->menu();
}

class EditorWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void MenuBarHasTheFourMenusAndTheirItems() {
    EditorFixture f;
    QStringList top;
    for (QAction* action : f.window.menuBar()->actions()) {
      top << action->text();
    }
    QCOMPARE(top, QStringList({"&File", "&Edit", "&Insert", "&Help"}));
    QCOMPARE(Captions(TopMenu(f.window, 0)),
             QStringList({"&New...", "&Open...", "&Run...", "-", "&Save",
                          "Save &As...", "-", "E&xit"}));
    QCOMPARE(Captions(TopMenu(f.window, 1)),
             QStringList({"Cu&t", "&Copy", "&Paste", "-", "&Goto..."}));
    QCOMPARE(Captions(TopMenu(f.window, 3)),
             QStringList({"&Index...", "&How to use Help...", "-",
                          "&About Brisquel..."}));
    QCOMPARE(Captions(TopMenu(f.window, 2)),
             QStringList({"&Command (A-M)", "Command (N-&Z)", "&Keyword"}));
    QCOMPARE(f.window.Action(menu_id::kGoto)->data().toInt(), 1533);
    QCOMPARE(f.Title(), std::string("Brisquel - (untitled)"));
    QCOMPARE(f.window.Editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
  }

  void InsertMenuItemsCarryTheirIds() {
    EditorFixture f;
    QMenu* insert = TopMenu(f.window, 2);
    int items = 0;
    for (QAction* sub : insert->actions()) {
      for (QAction* action : sub->menu()->actions()) {
        if (action->isSeparator()) continue;
        ++items;
        const InsertItem* item = FindInsertItem(action->data().toInt());
        QVERIFY(item != nullptr);
        QCOMPARE(action->text(), QString(item->caption));
      }
    }
    QCOMPARE(items, 60 + 37 + 45);
  }

  void InsertReplacesTheSelection_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("select_from");  // -1: caret at the end
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");
    QTest::newRow("selection replaced")
        << "x abc y" << 2 << 201 << "x Activate [string] y" << 19;
    QTest::newRow("at the caret, nothing added")
        << "a" << -1 << 226
        << "aGetEntry [string] [string] [string variable] [string]" << 54;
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
      cursor.setPosition(select_from);
      cursor.setPosition(select_from + 3, QTextCursor::KeepAnchor);
    }
    f.window.Editor()->setTextCursor(cursor);
    QVERIFY(!f.window.Modified());
    f.window.Command(id);
    QCOMPARE(f.window.Editor()->toPlainText(), after);
    QCOMPARE(f.window.Editor()->textCursor().position(), caret);
    QCOMPARE(f.window.Modified(), after != before);
  }

  void EditMenuFollowsSelectionAndClipboard() {
    EditorFixture f;
    f.Type("abc");
    QApplication::clipboard()->clear();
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

    f.window.Command(menu_id::kCut);
    QCOMPARE(f.Text(), std::string());
    QVERIFY(f.window.Modified());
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
    QTest::newRow("low 16 bits") << "65539" << 3;
    QTest::newRow("a numeric keyword") << "LINES" << 2;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("past the end") << "6" << 0;
    QTest::newRow("not a number") << "x" << 0;
    QTest::newRow("negative") << "-2" << 0;
  }
  void GotoLine() {
    QFETCH(QString, answer);
    QFETCH(int, line);
    EditorFixture f;
    f.window.ReplaceText("one\r\ntwo\r\nthree\r\nfour\r\nfive", "G.BSQ", "/g");
    f.machine.itemCounter = 2;
    f.test.dialogs.texts.push_back(answer.toStdString());
    f.window.Command(menu_id::kGoto);
    std::vector<std::string> expected = {"Goto: Goto which line number?"};
    if (line == 0) expected.push_back("Brisquel: Not a valid line number.");
    QCOMPARE(f.Shown(), expected);
    QTextCursor cursor = f.window.Editor()->textCursor();
    QCOMPARE(cursor.hasSelection(), false);
    QCOMPARE(cursor.blockNumber() + 1, line == 0 ? 1 : line);
    QCOMPARE(cursor.positionInBlock(), 0);
  }

  void GotoCancelledDoesNothing() {
    EditorFixture f;
    f.window.ReplaceText("a\nb", "G.BSQ", "/g");
    f.test.dialogs.texts.push_back("!cancel");
    f.window.Command(menu_id::kGoto);
    QCOMPARE(f.Shown().size(), size_t{1});
  }

  void RunHidesTheWindowAndReadsTheEditor() {
    EditorFixture f;
    f.Type("first\nsecond");
    bool hidden = false;
    std::string seen;
    f.window.SetRunHandler([&] {
      hidden = f.window.isHidden();
      seen = f.window.Line(1) + "/" + std::to_string(f.window.LineCount());
    });
    f.window.Command(menu_id::kRun);
    QVERIFY(hidden);
    QCOMPARE(seen, std::string("second/2"));
    QVERIFY(f.window.isVisible());
    QVERIFY(f.window.Modified());  // a run is no save
  }

  void HelpOpensTheManual() {
    EditorFixture f;
    std::vector<QUrl> opened;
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
    QByteArray manual = [&] {
      QFile file(opened[0].toLocalFile());
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }();
    QVERIFY(manual.contains("id=\"using-this-manual\""));
  }

  void HelpThatCannotOpenSaysSo() {
    EditorFixture f;
    f.window.SetUrlOpener([](const QUrl&) { return false; });
    f.window.Command(menu_id::kHelpIndex);
    QCOMPARE(f.Shown(), std::vector<std::string>(
                            {"Brisquel: Unable to open the manual."}));
  }
};

testing::RegisterEditorTest<EditorWindowTest> registered;

}  // namespace
}  // namespace brisquel

#include "editor_window_test.moc"
