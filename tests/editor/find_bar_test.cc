// Find and Replace below the script.
#include "shell/editor/find_bar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

using testing::EditorFixture;

// Drives the find bar through the editor window's menu commands and the bar's own fields, case
// option and methods, and reads the result back from the selection, the text and the status line.
// A match is shown as the editor's selection, so where it starts, as this function returns it,
// tells which match was found. The next search goes on from there, so the steps of a test depend
// on their order.
int SelectionStart(EditorFixture& f) {
  return f.window.Editor()->textCursor().selectionStart();
}

class FindBarTest : public QObject {
  Q_OBJECT

 private slots:
  void FindOpensWithTheSelectionAndWrapsAround() {
    EditorFixture f;
    f.window.ReplaceText("Beep 1\nbeep 2\nBEEP 3", "T.BSQ", "/t");
    QTextCursor cursor = f.window.Editor()->textCursor();
    // "Beep 1" and its line break take positions 0 to 6, so 7 to 11 covers the lower-case "beep"
    // of the second line.
    cursor.setPosition(7);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    f.window.Editor()->setTextCursor(cursor);
    f.window.Command(menu_id::kFind);
    FindBar* bar = f.window.Find();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->FindField()->text(), QString("beep"));
    QVERIFY(!bar->ReplaceField()->isVisible());
    // Without regard to case, onwards, round the end.
    f.window.Command(menu_id::kFindNext);
    QCOMPARE(SelectionStart(f), 14);
    f.window.Command(menu_id::kFindNext);
    QCOMPARE(SelectionStart(f), 0);
    f.window.Command(menu_id::kFindPrevious);
    QCOMPARE(SelectionStart(f), 14);
    bar->MatchCase()->setChecked(true);
    QVERIFY(bar->FindNext());
    // With case observed, the search leaves 14, finds nothing up to the end and wraps round to 7.
    QCOMPARE(SelectionStart(f), 7);
    QVERIFY(bar->FindNext());
    QCOMPARE(SelectionStart(f), 7);  // the only match
    bar->FindField()->setText("Boop");
    QVERIFY(!bar->FindNext());
    QCOMPARE(f.window.StatusMessage(), QString("Not found: Boop"));
    QTest::keyClick(bar->FindField(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
  }

  void ReplaceOneThenAllAsOneUndoStep() {
    EditorFixture f;
    f.window.ReplaceText("Beep 1\nBeep 2\nBeep 3", "T.BSQ", "/t");
    f.window.Command(menu_id::kReplace);
    FindBar* bar = f.window.Find();
    QVERIFY(bar->ReplaceField()->isVisible());
    bar->FindField()->setText("Beep");
    bar->ReplaceField()->setText("Beep Beep");
    QVERIFY(bar->FindNext());
    QVERIFY(bar->ReplaceOne());  // replaces the first, selects the second
    QCOMPARE(f.Text(), std::string("Beep Beep 1\nBeep 2\nBeep 3"));
    QCOMPARE(SelectionStart(f), 12);
    // The text now holds four matches, two of them from the replacement just made. What ReplaceAll
    // puts in is not searched again, or "Beep" within "Beep Beep" would never run out.
    QCOMPARE(bar->ReplaceAll(), 4);
    QCOMPARE(f.Text(),
             std::string("Beep Beep Beep Beep 1\nBeep Beep 2\nBeep Beep 3"));
    QCOMPARE(f.window.StatusMessage(), QString("4 replaced"));
    QVERIFY(f.window.Modified());
    f.window.Command(menu_id::kUndo);
    QCOMPARE(f.Text(), std::string("Beep Beep 1\nBeep 2\nBeep 3"));
  }
};

testing::RegisterEditorTest<FindBarTest> registered;

}  // namespace
}  // namespace brisquel

#include "find_bar_test.moc"
