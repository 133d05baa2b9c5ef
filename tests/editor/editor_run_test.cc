// Runs from the editor: the runner's error boxes read back, the failing
// lines marked and selected, the status bar, the Break key.
#include "shell/editor/editor_run.h"

#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

using testing::EditorFixture;

// An editor whose Run runs real jobs on the test machine's services, with
// the editor's dialogs and Break key over the test machine's, as the host
// of a real run has them.
struct RunFixture : EditorFixture {
  // The base builds and shows the window before the members below exist, so the handlers are set
  // here in the body, once `run` is there to be called. Both capture `this`, so they work only
  // while the fixture lives.
  explicit RunFixture(std::string_view desktop_fixture = "{}")
      : EditorFixture(desktop_fixture) {
    window.SetRunHandler([this] { return run.Run(); });
    // Stop has no way of its own to end a job: it presses the same key that Ctrl+Break does.
    window.SetStopHandler([this] { run.break_key().Press(); });
  }
  // These wrap the test machine's dialogs, so answers queued in `test.dialogs` still serve a job
  // and its boxes still turn up in Shown(). The order of these members matters, as each takes
  // references to those above it.
  JobWatchDialogs dialogs{test.dialogs};
  EditorBreakKey break_key{test.break_key};
  // Only the dialogs and the Break key are the editor's; the job gets the rest straight from the
  // test machine, whose desktop fills three of the places.
  Host host{dialogs,          break_key,     test.clock,    test.desktop,
            test.desktop,     test.desktop,  test.profiles, test.system,
            *test.file_layer, test.keyboard, test.trace,    test.programs,
            test.clipboard,   test.mouse,    test.sound,    test.channel,
            test.network};
  EditorRun run{host, dialogs, break_key, window};
};

// Each test that runs a script builds its own RunFixture, so marks, queued answers and key presses
// do not pass from one test or row to the next.
class EditorRunTest : public QObject {
  Q_OBJECT

 private slots:
  // The runner marks its own error boxes; the editor reads what they
  // report from the mark, never from the text.
  void RunnerBoxesAreReadBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("marked_line");  // 0: no mark
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("marked_message");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("line");  // 0: not a runner error box
    QTest::addColumn<QString>("message");
    // The message comes back just as marked, without the number 101 and without the question that
    // ends the box's text.
    QTest::newRow("command error")
        << "No window exists with the title specified on line 12.  Continue "
           "with next line?"
        << "Brisquel - Error" << 12 << true
        << "No window exists with the title specified" << 101 << 12
        << "No window exists with the title specified";
    QTest::newRow("parse error")
        << "Unknown command on line 3.\n\nContinue with next line?"
        << "Brisquel" << 3 << true << "Unknown command" << -1 << 3
        << "Unknown command";
    // Here the message read back is longer than the marked one: " (error 999)" is added to it.
    QTest::newRow("fatal error")
        << "An unknown and/or unrecoverable error has occurred on line 7.  "
           "Terminating current batch job.  Please report the problem to "
           "Kestrovia."
        << "Brisquel - Fatal Error #999" << 7 << false
        << "An unknown and/or unrecoverable error has occurred" << 999 << 7
        << "An unknown and/or unrecoverable error has occurred (error 999)";
    QTest::newRow("a script's own message")
        << "Done on line 3"
        << "Brisquel" << 0 << false << "" << 0 << 0 << "";
    QTest::newRow("another program's caption")
        << "Bad on line 3.  Continue with next line?"
        << "Notes" << 0 << false << "" << 0 << 0 << "";
    // Text and caption both look like the runner's, and only the mark is absent. Reading the line
    // out of the text would give 3 here, where no error may be reported.
    QTest::newRow("a script's own box in the runner's words")
        << "Bad on line 3.  Continue with next line?"
        << "Brisquel - Error" << 0 << false << "" << 0 << 0 << "";
  }
  void RunnerBoxesAreReadBack() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, marked_line);
    QFETCH(bool, asks);
    QFETCH(QString, marked_message);
    QFETCH(int, code);
    QFETCH(int, line);
    QFETCH(QString, message);
    // The three byte strings are named locals so that they outlive the request and its mark, which
    // may then refer to them without a copy.
    const std::string text_bytes = text.toStdString();
    const std::string caption_bytes = caption.toStdString();
    const std::string marked_bytes = marked_message.toStdString();
    // The buttons are Yes and No in all rows, even the fatal one that asks nothing, so they cannot
    // be what tells the rows apart.
    MessageBoxRequest request{text_bytes, caption_bytes, mb::kYesNo};
    if (marked_line != 0) {
      request.runner_error = RunnerError{marked_line, asks, marked_bytes, code};
    }
    std::optional<ReportedError> error = ReportedErrorOf(request);
    QCOMPARE(error.has_value(), line != 0);
    if (!error) return;
    QCOMPARE(error->line, line);
    QCOMPARE(QString::fromStdString(error->message), message);
  }

  void FailedLinesAreMarkedAndSelected_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("answers");  // DialogButton values
    QTest::addColumn<QList<int>>("marked");   // 0-based lines
    QTest::addColumn<QString>("status");
    QTest::newRow("a command that fails, then No")
        << "Beep 1\nActivate \"No such window\"\nBeep 2"
        << QList<int>{int(DialogButton::kNo)} << QList<int>{1}
        << "Line 2: No window exists with the title specified";
    // The empty line counts too: Frobnicate is the third line, block 2.
    QTest::newRow("an unknown command")
        << "Beep 1\n\nFrobnicate 3" << QList<int>{int(DialogButton::kNo)}
        << QList<int>{2} << "Line 3: Unknown command";
    QTest::newRow("two failures answered Yes")
        << "Activate \"x\"\nBeep 1\nActivate \"y\"\nEnd"
        << QList<int>{int(DialogButton::kYes), int(DialogButton::kYes)}
        << QList<int>{0, 2}
        << "Line 3: No window exists with the title specified  (2 failed "
           "lines marked)";
    // No answer is queued because the error goes to the label and no box is to come up.
    QTest::newRow("a trapped error shows nothing")
        << "OnErr Trap\nActivate \"x\"\nEnd\n:Trap\nContinue" << QList<int>{}
        << QList<int>{} << "Finished.";
  }
  void FailedLinesAreMarkedAndSelected() {
    QFETCH(QString, script);
    QFETCH(QList<int>, answers);
    QFETCH(QList<int>, marked);
    QFETCH(QString, status);
    RunFixture f;
    f.window.ReplaceText(script.toStdString(), "T.BSQ", "/t.bsq");
    // The answers have to be queued before the run, since the job is over when Command returns.
    for (int answer : answers) {
      f.test.dialogs.buttons.push_back(DialogButton(answer));
    }
    f.window.Command(menu_id::kRun);
    std::vector<int> lines = f.window.Editor()->ErrorMarkLines();
    QCOMPARE(QList<int>(lines.begin(), lines.end()), marked);
    QCOMPARE(f.window.StatusMessage(), status);
    // With nothing marked there is no last line to look at, and back() on an empty list is not
    // allowed.
    if (marked.isEmpty()) return;
    QTextCursor cursor = f.window.Editor()->textCursor();
    QTextBlock failed =
        f.window.Editor()->document()->findBlockByNumber(marked.back());
    // The selection is the last failed line without its line break; for marks 0 and 2 that is
    // `Activate "y"`.
    QCOMPARE(cursor.selectedText(), failed.text());
    QVERIFY(!f.window.Editor()->ErrorMarkAt(marked.back()).isEmpty());
    // Marking and selecting must not count as edits, or a run would leave the script looking
    // unsaved.
    QVERIFY(!f.window.Modified());
  }

  void MarksFollowTheirLineAndGoAtTheNextRun() {
    // A program that opens the window the script looks for.
    RunFixture f(R"({"programs": [{"name": "x", "window": {"title": "x"}}]})");
    f.window.ReplaceText("Beep 1\nActivate \"x\"", "T.BSQ", "/t.bsq");
    f.test.dialogs.buttons.push_back(DialogButton::kNo);
    f.window.Command(menu_id::kRun);
    // The new cursor stands at the start of the document, so the inserted line pushes the failed
    // one from block 1 to block 2, and its mark has to go along.
    QTextCursor top(f.window.Editor()->document());
    top.insertText("; a new first line\n");
    QCOMPARE(f.window.Editor()->ErrorMarkLines(), std::vector<int>{2});
    QCOMPARE(f.window.Editor()->ErrorMarkAt(2),
             QString("No window exists with the title specified"));
    // Mended and run again: nothing is marked.
    QVERIFY(f.test.desktop.StartProgram("x", ShowCommand::kShowNormal));
    f.window.Command(menu_id::kRun);
    QCOMPARE(f.window.Editor()->ErrorMarkLines(), std::vector<int>{});
    QCOMPARE(f.window.StatusMessage(), QString("Finished."));
  }

  void CtrlBreakInAnEditorWindowBreaksTheJob() {
    RunFixture f;
    f.window.ReplaceText("Message \"one\"\nMessage \"two\"", "T.BSQ", "/t");
    // Pressed while the script's first box has the keyboard.
    f.test.dialogs.on_show = [&] {
      // The hook takes itself off first, so the USER_BREAK box that follows does not press the key
      // again.
      f.test.dialogs.on_show = nullptr;
      QTest::keyClick(f.window.windowHandle(), Qt::Key_Pause,
                      Qt::ControlModifier);
    };
    f.window.Command(menu_id::kRun);
    std::vector<std::string> expected = {"Brisquel: USER_BREAK"};
    // Two boxes are the script's first and the break's own, so the second Message never ran.
    QCOMPARE(f.Shown().size(), size_t{2});
    QCOMPARE(f.Shown().back(), expected.back());
    QCOMPARE(f.window.StatusMessage(),
             QString("Stopped by the Break key on line 1."));
    // One press, counted once.
    uint16_t before = f.run.break_key().State();
    QTest::keyClick(f.window.windowHandle(), Qt::Key_Pause,
                    Qt::ControlModifier);
    // The sum is an int, so the cast gives QCOMPARE two equal types and lets 65535 wrap to 0 as
    // the counter's type does.
    QCOMPARE(f.run.break_key().State(), uint16_t(before + 1));
  }

  void StopIsOnlyThereWhileAJobRuns() {
    RunFixture f;
    f.window.ReplaceText("Message \"one\"\nMessage \"two\"", "T.BSQ", "/t");
    QVERIFY(!f.window.Action(menu_id::kStop)->isEnabled());
    // The hook only notes the state, because a failing QVERIFY returns just from the function it
    // stands in.
    bool enabled_in_job = false;
    f.test.dialogs.on_show = [&] {
      f.test.dialogs.on_show = nullptr;
      enabled_in_job = f.window.Action(menu_id::kStop)->isEnabled();
      f.window.Command(menu_id::kStop);
    };
    f.window.Command(menu_id::kRun);
    QVERIFY(enabled_in_job);
    QCOMPARE(f.Shown().back(), std::string("Brisquel: USER_BREAK"));
    QVERIFY(!f.window.Action(menu_id::kStop)->isEnabled());
  }
};

// The constructor adds the class before main starts, which is when the registry is read.
testing::RegisterEditorTest<EditorRunTest> registered;

}  // namespace
}  // namespace brisquel

#include "editor_run_test.moc"
