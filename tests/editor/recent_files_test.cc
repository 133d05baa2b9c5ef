// File > Recent Files: what is listed, opening from it, keeping it.
#include "shell/editor/recent_files.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

using testing::EditorFixture;

// Checks the recent files list both through the window's menu and on its own against a settings
// file. Opening and saving put a path at the front, choosing an entry opens it, and the list is
// stored so that another RecentFiles object on the same file sees it. This helper sends
// aboutToShow first, as a menu does when it opens, so that it reads the items the user would get;
// separators are skipped and disabled items marked.
QStringList Items(QMenu* menu) {
  emit menu->aboutToShow();
  QStringList items;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    items << action->text() + (action->isEnabled() ? "" : " (greyed)");
  }
  return items;
}

class RecentFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void OpenedAndSavedFilesAreListedNewestFirst() {
    EditorFixture f;
    QCOMPARE(Items(f.window.RecentMenu()),
             QStringList({"(none) (greyed)", "&Clear List (greyed)"}));
    f.WriteFile("a.bsq", "Beep 1");
    f.WriteFile("b.bsq", "Beep 2");
    f.Choose("a.bsq");
    f.window.Command(menu_id::kOpen);
    f.Choose("b.bsq");
    f.window.Command(menu_id::kOpen);
    // This file was never opened; saving under a new name is enough to list it.
    f.Choose("c.bsq");
    f.window.Command(menu_id::kSaveAs);
    QStringList paths = f.window.Recent().Paths();
    QCOMPARE(paths.size(), 3);
    QVERIFY(paths[0].endsWith("/c.bsq"));
    QVERIFY(paths[1].endsWith("/b.bsq"));
    QVERIFY(paths[2].endsWith("/a.bsq"));
    QStringList items = Items(f.window.RecentMenu());
    QVERIFY(items[0].startsWith("&1 ") && items[0].endsWith("c.bsq"));
    QVERIFY(items[2].startsWith("&3 ") && items[2].endsWith("a.bsq"));

    // Chosen from the menu, a file opens as Open opens it.
    f.window.Command(menu_id::kRecentFirst + 2);
    QCOMPARE(f.Title(), std::string("Brisquel - A.BSQ"));
    QCOMPARE(f.Text(), std::string("Beep 1"));
    QVERIFY(f.window.Recent().Paths()[0].endsWith("/a.bsq"));
  }

  void TheListOutlivesTheWindowAndForgetsWhatIsGone() {
    EditorFixture f;
    f.WriteFile("keep.bsq", "End");
    f.WriteFile("gone.bsq", "End");
    f.Choose("keep.bsq");
    f.window.Command(menu_id::kOpen);
    f.Choose("gone.bsq");
    f.window.Command(menu_id::kOpen);
    QFile::remove(f.Path("gone.bsq"));

    // A second object on the same settings file sees what the window has stored so far. It lists
    // both paths, because a missing file is noticed only when it is opened.
    RecentFiles later(f.settings.filePath("editor.ini"));
    QCOMPARE(later.Paths().size(), 2);
    f.window.Command(menu_id::kRecentFirst);
    QCOMPARE(f.Shown().back(), std::string("Brisquel: Unable to open file."));
    QCOMPARE(f.Title(), std::string("Brisquel - GONE.BSQ"));
    // The failed opening has dropped the entry.
    QCOMPARE(f.window.Recent().Paths().size(), 1);
    QVERIFY(f.window.Recent().Paths()[0].endsWith("/keep.bsq"));

    f.window.Command(menu_id::kClearRecent);
    QCOMPARE(RecentFiles(f.settings.filePath("editor.ini")).Paths(),
             QStringList());
  }

  void TheListKeepsTheNewestEight() {
    QTemporaryDir dir;
    RecentFiles recent(dir.filePath("editor.ini"));
    for (int i = 0; i < 10; ++i)
      recent.Add(dir.filePath(QString("%1.bsq").arg(i)));
    // Adding 0 to 9 leaves 9 down to 2. Adding 4 again moves it instead of repeating it, so
    // nothing more is pushed out: 4, 9, 8, 7, 6, 5, 3, 2.
    recent.Add(dir.filePath("4.bsq"));
    QStringList paths = recent.Paths();
    QCOMPARE(paths.size(), RecentFiles::kMaximum);
    QVERIFY(paths[0].endsWith("/4.bsq"));
    QVERIFY(paths[1].endsWith("/9.bsq"));
    QVERIFY(paths.last().endsWith("/2.bsq"));
    QCOMPARE(paths.filter("/4.bsq").size(), 1);
  }

  void UnsavedChangesAreAskedAboutFirst() {
    EditorFixture f;
    f.WriteFile("a.bsq", "Beep 1");
    f.Choose("a.bsq");
    f.window.Command(menu_id::kOpen);
    f.Type("changed ");
    // Queued before the command, which asks its question and takes this answer before it returns.
    f.test.dialogs.buttons.push_back(DialogButton::kCancel);
    f.window.Command(menu_id::kRecentFirst);
    QCOMPARE(f.Shown().back(),
             std::string("Brisquel: Save current changes to A.BSQ?"));
    QCOMPARE(f.Text(), std::string("changed Beep 1"));
  }
};

testing::RegisterEditorTest<RecentFilesTest> registered;

}  // namespace
}  // namespace brisquel

#include "recent_files_test.moc"
