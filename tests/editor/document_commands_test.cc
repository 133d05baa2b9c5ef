// New, Open, Save, Save As, the save-changes prompt and the file limits.
#include <QCloseEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

#include "shell/editor/script_file.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

using testing::EditorFixture;
using Shown = std::vector<std::string>;

// Drives the editor window through its menu commands and checks the text, the title, the modified
// flag, the files on disk and the dialogs shown. Answers to dialogs are queued before the command
// that asks for them, buttons and file names apart, and must be in the order the dialogs appear.
// The fixture is made anew in each test, so no document or answer carries over. These two
// constants are the file dialogs as the record of shown dialogs spells them.
const std::string kOpenDialog = "Brisquel - Open File: ";
const std::string kSaveDialog = "Brisquel - Save File As: ";

class DocumentCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void OpenLoadsUpToTheLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("empty") << 0 << true;
    // 32767 bytes is the largest size that loads.
    QTest::newRow("exactly the limit") << 32767 << true;
    QTest::newRow("one byte more") << 32768 << false;
  }
  void OpenLoadsUpToTheLimit() {
    QFETCH(int, size);
    QFETCH(bool, loaded);
    EditorFixture f;
    f.WriteFile("script.bsq", QByteArray(size, 'x'));
    f.Choose("script.bsq");
    f.window.Command(menu_id::kOpen);
    Shown expected = {kOpenDialog};
    if (!loaded) expected.push_back("Brisquel: File too large to open.");
    QCOMPARE(f.Shown(), expected);
    // A file refused for its size leaves the untitled, empty document in place. A loaded file's
    // name appears in capitals in the title.
    QCOMPARE(f.Title(), loaded ? std::string("Brisquel - SCRIPT.BSQ")
                               : std::string("Brisquel - (untitled)"));
    QCOMPARE(f.Text().size(), size_t(loaded ? size : 0));
    QVERIFY(!f.window.Modified());
  }

  void FailedOpenChangesNothing() {
    EditorFixture f;
    f.WriteFile("old.bsq", "old text");
    f.Choose("old.bsq");
    f.window.Command(menu_id::kOpen);
    // The cursor is at the start after opening, so the typed text lands before the old: "new old
    // text". It also marks the document modified, which brings the prompt before each of the next
    // three opens.
    f.Type("new ");
    // A missing file, a file too large, a cancelled dialog.
    f.WriteFile("big.bsq", QByteArray(40000, 'x'));
    // No to each prompt, OK to each failure's box.
    f.test.dialogs.buttons = {DialogButton::kNo, DialogButton::kOk,
                              DialogButton::kNo, DialogButton::kOk,
                              DialogButton::kNo};
    f.Choose("missing.bsq");
    f.window.Command(menu_id::kOpen);
    f.Choose("big.bsq");
    f.window.Command(menu_id::kOpen);
    f.test.dialogs.texts.push_back("!cancel");
    f.window.Command(menu_id::kOpen);
    QCOMPARE(f.Text(), std::string("new old text"));
    QCOMPARE(f.Title(), std::string("Brisquel - OLD.BSQ"));
    QCOMPARE(f.window.DocumentName(), std::string("OLD.BSQ"));
    QVERIFY(f.window.Modified());
    const std::string prompt = "Brisquel: Save current changes to OLD.BSQ?";
    // The prompt comes before the file dialog, so No is answered before it is known whether a new
    // file will load. The text must therefore survive until the load succeeds. The cancelled
    // dialog adds no message.
    QCOMPARE(f.Shown(),
             Shown({kOpenDialog, prompt, kOpenDialog,
                    "Brisquel: Unable to open file.", prompt, kOpenDialog,
                    "Brisquel: File too large to open.", prompt, kOpenDialog}));
    // Save writes the changed text to the document's own file.
    f.window.Command(menu_id::kSave);
    QCOMPARE(f.ReadFile("old.bsq"), QByteArray("new old text"));
  }

  void MessagesUseTheirIcons() {
    EditorFixture f;
    f.Choose("missing.bsq");
    f.window.Command(menu_id::kOpen);
    QCOMPARE(f.test.dialogs.shown.back().style, mb::kIconExclamation);
  }

  void SaveWritesOnlyWhatChanged() {
    EditorFixture f;
    f.WriteFile("a.bsq", "one\ntwo\n");
    f.Choose("a.bsq");
    f.window.Command(menu_id::kOpen);
    // Changes the file behind the editor's back: a save that wrote anyway would put the old text
    // back and be noticed.
    f.WriteFile("a.bsq", "changed outside");
    f.window.Command(menu_id::kSave);  // unmodified: nothing written
    QCOMPARE(f.ReadFile("a.bsq"), QByteArray("changed outside"));
    QCOMPARE(f.Shown(), Shown({kOpenDialog}));
    f.Type("zero\n");
    f.window.Command(menu_id::kSave);
    // LF line ends stay LF; the text is written exactly, no zero byte.
    QCOMPARE(f.ReadFile("a.bsq"), QByteArray("zero\none\ntwo\n"));
    QVERIFY(!f.window.Modified());
  }

  void LineEndsAreKept_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF") << QByteArray("a\nb");
    QTest::newRow("no line end") << QByteArray("ab");
  }
  void LineEndsAreKept() {
    QFETCH(QByteArray, file);
    EditorFixture f;
    f.WriteFile("e.bsq", file);
    f.Choose("e.bsq");
    f.window.Command(menu_id::kOpen);
    // Typing would otherwise go in at the start of the text.
    f.window.Editor()->moveCursor(QTextCursor::End);
    f.Type("\nc");
    f.window.Command(menu_id::kSave);
    // A file with LF alone keeps LF, so "a\nb" becomes "a\nb\nc". CR LF stays CR LF, and a file
    // without a line end gets CR LF as a new one does, so "ab" becomes "ab\r\nc".
    QByteArray end =
        file.contains("\n") && !file.contains("\r") ? "\n" : "\r\n";
    QByteArray expected = file + end + "c";
    if (!file.contains("\n")) expected = "ab\r\nc";
    QCOMPARE(f.ReadFile("e.bsq"), expected);
  }

  void SaveOfUntitledAsksForAName() {
    EditorFixture f;
    f.Type("Beep 1\nEnd");
    f.test.dialogs.texts.push_back("!cancel");
    f.window.Command(menu_id::kSave);
    QCOMPARE(f.Shown(), Shown({kSaveDialog}));
    // A cancelled dialog creates no file, and the text stays for the second save, which asks
    // again.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList());

    f.Choose("New.bsq");
    f.window.Command(menu_id::kSave);
    // New files get CR LF; the name keeps the case the dialog gave.
    QCOMPARE(f.ReadFile("New.bsq"), QByteArray("Beep 1\r\nEnd"));
    QCOMPARE(f.Title(), std::string("Brisquel - New.bsq"));
    QCOMPARE(f.window.DocumentPath(), f.Path("New.bsq").toStdString());
  }

  void InterruptedSaveKeepsTheOldFile() {
    EditorFixture f;
    f.WriteFile("keep.bsq", "the old text");
    f.Choose("keep.bsq");
    f.window.Command(menu_id::kOpen);
    f.Type("a much longer new text that is cut off halfway: ");
    // Writes half the bytes and then reports failure, so the save breaks off with some data
    // already out.
    f.window.SetBlockWriter(
        [](QIODevice& device, const char* data, qint64 size) {
          device.write(data, size / 2);
          return qint64{-1};
        });
    f.window.Command(menu_id::kSave);
    // The old text is whole although half of the new was written, so a save must not write over
    // the file in place.
    QCOMPARE(f.ReadFile("keep.bsq"), QByteArray("the old text"));
    QCOMPARE(f.Shown().back(),
             std::string("Error: Error writing to KEEP.BSQ."));
    QCOMPARE(f.test.dialogs.shown.back().style, mb::kIconStop);
    // Still modified, so a later save tries again and closing still asks.
    QVERIFY(f.window.Modified());
    // No partly written file is left in the listing beside the old one.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files),
             QStringList({"keep.bsq"}));
  }

  void WriteToAMissingDirectoryFails() {
    EditorFixture f;
    f.Type("x");
    f.Choose("no/such/dir/x.bsq");
    f.window.Command(menu_id::kSaveAs);
    QCOMPARE(f.Shown(),
             Shown({kSaveDialog, "Brisquel: Unable to write to file."}));
    // The document has moved to the chosen name; the title waits for a
    // write that succeeds.
    QCOMPARE(f.window.DocumentName(), std::string("x.bsq"));
    QCOMPARE(f.Title(), std::string("Brisquel - (untitled)"));
  }

  // The proceed column is what the prompt returns: whether the caller may go on to discard the
  // text. The written column tells whether the text reached the file. Yes with the file dialog
  // cancelled saves nothing, so it must stop the caller just as Cancel does.
  void SaveChangesPrompt_data() {
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("dialog_cancelled");
    QTest::addColumn<bool>("proceed");
    QTest::addColumn<bool>("written");
    QTest::newRow("cancel")
        << true << int(DialogButton::kCancel) << false << false << false;
    QTest::newRow("no") << true << int(DialogButton::kNo) << false << true
                        << false;
    QTest::newRow("yes, named")
        << true << int(DialogButton::kYes) << false << true << true;
    QTest::newRow("yes, untitled, dialog cancelled")
        << false << int(DialogButton::kYes) << true << false << false;
    QTest::newRow("yes, untitled, file chosen")
        << false << int(DialogButton::kYes) << false << true << true;
  }
  void SaveChangesPrompt() {
    QFETCH(bool, named);
    QFETCH(int, button);
    QFETCH(bool, dialog_cancelled);
    QFETCH(bool, proceed);
    QFETCH(bool, written);
    EditorFixture f;
    if (named) {
      // The named file starts empty, so finding "text" in it later proves that the prompt saved
      // it.
      f.WriteFile("p.bsq", "");
      f.Choose("p.bsq");
      f.window.Command(menu_id::kOpen);
      // Drops the open dialog from the record, so that the first entry is the prompt in named and
      // untitled rows alike.
      f.test.dialogs.shown.clear();
    }
    f.Type("text");
    f.test.dialogs.buttons.push_back(static_cast<DialogButton>(button));
    if (!named) {
      if (dialog_cancelled) {
        f.test.dialogs.texts.push_back("!cancel");
      } else {
        f.Choose("p.bsq");
      }
    }
    QCOMPARE(f.window.SaveChangesPrompt(), proceed);
    std::string name = named ? "P.BSQ" : "(untitled)";
    QCOMPARE(f.Shown().front(),
             "Brisquel: Save current changes to " + name + "?");
    QCOMPARE(f.test.dialogs.shown.front().style,
             uint16_t(mb::kYesNoCancel | mb::kIconQuestion));
    QCOMPARE(f.ReadFile("p.bsq") == "text", written);
  }

  void UnchangedTextNeedsNoPrompt() {
    EditorFixture f;
    // An untouched document may be discarded at once: the prompt returns true and shows nothing,
    // and New follows the same rule.
    QVERIFY(f.window.SaveChangesPrompt());
    f.window.Command(menu_id::kNew);
    QVERIFY(f.Shown().empty());
  }

  void ExitWithCancelKeepsTheWindowOpen() {
    EditorFixture f;
    f.Type("unsaved");
    // Cancel must leave the text modified as well as the window open, as the second Exit needs a
    // prompt to answer with No.
    f.test.dialogs.buttons.push_back(DialogButton::kCancel);
    f.window.Command(menu_id::kExit);
    QVERIFY(f.window.isVisible());
    f.test.dialogs.buttons.push_back(DialogButton::kNo);
    f.window.Command(menu_id::kExit);
    QVERIFY(!f.window.isVisible());
  }

  void NewEmptiesTheEditor() {
    EditorFixture f;
    f.WriteFile("n.bsq", "abc");
    f.Choose("n.bsq");
    f.window.Command(menu_id::kOpen);
    // The opened file is unmodified, so no button has to be queued for New.
    f.window.Command(menu_id::kNew);
    QCOMPARE(f.Text(), std::string());
    QCOMPARE(f.Title(), std::string("Brisquel - (untitled)"));
    QVERIFY(!f.window.Modified());
  }

  void ScriptTextsAreReadAsTheRunnerReadsThem() {
    EditorFixture f;
    // Not UTF-8: taken as Windows-1252.
    f.WriteFile("w.bsq", "Message \"caf\xe9\"\r\nEnd\r\n");
    f.Choose("w.bsq");
    f.window.Command(menu_id::kOpen);
    // Two lines of text and the empty one after the last CR LF make three.
    QCOMPARE(f.window.LineCount(), 3);
    // The single byte E9 is é in Windows-1252 and comes back as the two UTF-8 bytes C3 A9.
    QCOMPARE(f.window.Line(0), std::string("Message \"caf\xc3\xa9\""));
    QCOMPARE(f.window.Line(1), std::string("End"));
    // A line number past the end gives an empty string.
    QCOMPARE(f.window.Line(9), std::string());
  }
};

testing::RegisterEditorTest<DocumentCommandsTest> registered;

}  // namespace
}  // namespace brisquel

#include "document_commands_test.moc"
