// The script editor widget: colouring, indenting, pasting, completion, the
// partner of a line, hover texts and the gutter.
#include "shell/editor/script_editor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "base/text.h"
#include "commands/command_table.h"
#include "shell/editor/command_help.h"
#include "shell/editor/script_highlighter.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

// Exercises the script editor as a visible widget: tests set a text and a caret, send keys, clicks
// or direct calls, then read back the text, the caret, the colours or the tips. Colours are
// checked backwards, from the format the highlighter left on a character to the token kind that
// has this look. Most tests work on a Shown, which owns the editor and places the caret. Lines and
// columns count from 0. This constant lies outside the named kinds and stands for a character with
// no colouring of its own.
constexpr TokenKind kPlain = TokenKind(-1);

// The format the highlighter gave the character at `column` of `line`.
QTextCharFormat FormatAt(ScriptEditor& editor, int line, int column) {
  QTextBlock block = editor.document()->findBlockByNumber(line);
  // The highlighter's formats are kept in the block's layout and not in the document, so a
  // cursor's charFormat() would not show them. A range covers start up to but not including start
  // + length: 0 and 4 cover columns 0 to 3.
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (column >= range.start && column < range.start + range.length) {
      return range.format;
    }
  }
  return QTextCharFormat();
}

// Finds the kind by its look. The wavy underline is tested first, since it marks a problem
// whatever the colour beneath. Otherwise the first kind with the same colour, weight and slant
// wins, so two kinds that agree in all three could not be told apart here.
TokenKind KindAt(ScriptEditor& editor, int line, int column) {
  QTextCharFormat format = FormatAt(editor, line, column);
  if (format.underlineStyle() == QTextCharFormat::WaveUnderline) {
    return TokenKind::kProblem;
  }
  for (TokenKind kind :
       {TokenKind::kCommand, TokenKind::kKeyword, TokenKind::kVariable,
        TokenKind::kString, TokenKind::kNumber, TokenKind::kLabel,
        TokenKind::kComment}) {
    QTextCharFormat expected = editor.highlighter().FormatOf(kind);
    if (format.foreground() == expected.foreground() &&
        format.fontWeight() == expected.fontWeight() &&
        format.fontItalic() == expected.fontItalic()) {
      return kind;
    }
  }
  return kPlain;
}

// An editor on screen, as the popup, the keys and the positions in pixels need one. The editor is
// a member and so exists before the constructor's body sizes and shows it.
struct Shown {
  Shown() {
    editor.resize(600, 400);
    editor.show();
  }
  // A negative position, the default, puts the caret at the end, as if the text had just been
  // typed.
  void Set(const QString& text, int position = -1) {
    editor.setPlainText(text);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(position < 0 ? text.size() : position);
    editor.setTextCursor(cursor);
  }
  // The anchor goes to `from` and the caret to `to`; when they are equal there is only a caret.
  void Select(int from, int to) {
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
  }
  int Line() const { return editor.textCursor().blockNumber(); }
  ScriptEditor editor;
};

// The rows of the colouring test point into this text by line and column, so a change here has to
// be followed there.
const char kSample[] =
    "; greet the user\n"                      // 0
    ":Again\n"                                // 1
    "Input $A \"Your name?\"\n"               // 2
    "If $A EQ \"\" Goto Again\n"              // 3
    "#N = #N + 1\n"                           // 4
    "For #I = 1 TO Lines\n"                   // 5
    "  Message \"Hi \" & $#I \"Greeting\"\n"  // 6
    "Next\n"                                  // 7
    "\tBeep 2*3\n"                            // 8
    "Frobnicate 3\n"                          // 9
    "Goto Timesheet\n"                        // 10
    "#[2+3] = Length \"abc\"\n"               // 11
    "alert \"x\" OKCANCEL";                   // 12

class ScriptEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void ScriptIsColouredAsTheInterpreterReadsIt_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    struct Row {
      const char* name;
      int line, column;
      TokenKind kind;
    };
    const Row rows[] = {
        {"comment", 0, 5, TokenKind::kComment},
        {"label line", 1, 3, TokenKind::kLabel},
        {"command", 2, 0, TokenKind::kCommand},
        {"string variable", 2, 6, TokenKind::kVariable},
        {"text", 2, 12, TokenKind::kString},
        {"If", 3, 1, TokenKind::kCommand},
        {"comparison word", 3, 6, kPlain},
        {"empty text", 3, 9, TokenKind::kString},
        {"command of an If", 3, 12, TokenKind::kCommand},
        {"label of a Goto", 3, 18, TokenKind::kLabel},
        {"assigned variable", 4, 0, TokenKind::kVariable},
        {"operator", 4, 3, kPlain},
        {"number", 4, 10, TokenKind::kNumber},
        {"word between numbers", 5, 11, kPlain},
        {"numeric keyword", 5, 15, TokenKind::kKeyword},
        {"indented command", 6, 2, TokenKind::kCommand},
        {"number as text", 6, 18, TokenKind::kVariable},
        {"tab in the indent", 8, 0, TokenKind::kProblem},
        {"unknown command", 9, 3, TokenKind::kProblem},
        {"its argument", 9, 11, TokenKind::kNumber},
        {"label read as a keyword", 10, 7, TokenKind::kProblem},
        {"array bracket", 11, 1, TokenKind::kVariable},
        {"index expression", 11, 2, TokenKind::kNumber},
        {"string keyword", 11, 10, TokenKind::kKeyword},
        {"any case", 12, 2, TokenKind::kCommand},
        {"option word", 12, 12, kPlain},
    };
    for (const Row& row : rows) {
      QTest::newRow(row.name) << row.line << row.column << int(row.kind);
    }
  }
  void ScriptIsColouredAsTheInterpreterReadsIt() {
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, kind);
    Shown s;
    s.Set(kSample);
    QCOMPARE(int(KindAt(s.editor, line, column)), kind);
  }

  void TextPastTheRunnersLimitIsMarked() {
    Shown s;
    // 254 bytes, then a character of two bytes that would pass 255.
    QString line = "Message \"" + QString(245, 'a') + QChar(0xE9) + "x\"";
    // The word, the space and the quote make 9 bytes, and 245 letters bring them to 254. The
    // accented letter at column 254 needs two more, 256 in all, so it is marked as a whole along
    // with everything after it.
    QCOMPARE(line.left(254).toUtf8().size(), 254);
    s.Set(line);
    QCOMPARE(int(KindAt(s.editor, 0, 253)), int(TokenKind::kString));
    QCOMPARE(int(KindAt(s.editor, 0, 254)), int(TokenKind::kProblem));
    QCOMPARE(int(KindAt(s.editor, 0, 256)), int(TokenKind::kProblem));
  }

  void ColoursFollowThePalette() {
    Shown s;
    s.Set("Beep 1");
    // Copied out before the palette changes, to have the old colour to compare with.
    QColor light = s.editor.highlighter()
                       .FormatOf(TokenKind::kCommand)
                       .foreground()
                       .color();
    QPalette dark = DarkPalette();
    // Setting the palette is all the test does: the editor has to notice it and renew the
    // highlighter's formats by itself.
    s.editor.setPalette(dark);
    QCOMPARE(s.editor.colors().command, ColorsFor(true).command);
    QVERIFY(s.editor.highlighter()
                .FormatOf(TokenKind::kCommand)
                .foreground()
                .color() != light);
    // Readable: the command colour stands out from the dark background.
    QVERIFY(ColorsFor(true).command.lightness() -
                dark.color(QPalette::Base).lightness() >
            100);
  }

  void TabAndShiftTabIndentWithSpaces_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from");  // selection, or the caret when equal
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("after");
    QTest::newRow("caret at the start")
        << "Beep 1" << 0 << 0 << false << "  Beep 1";
    // Tab fills up to the next multiple of two. From column 3 that is column 4, so a single space
    // goes in.
    QTest::newRow("caret mid-line goes to the next step")
        << "Beep 1" << 3 << 3 << false << "Bee p 1";
    // The selection runs from inside the first line to inside "Next", across all four lines. The
    // empty one gets no spaces, which would only trail.
    QTest::newRow("selected lines, the empty one left alone")
        << "For #I 1 2\nBeep 1\n\nNext" << 3 << 20 << false
        << "  For #I 1 2\n  Beep 1\n\n  Next";
    // Position 7 is the start of the second line, and no character of that line is selected.
    QTest::newRow("a selection ending at a line's start leaves that line")
        << "Beep 1\nBeep 2" << 0 << 7 << false << "  Beep 1\nBeep 2";
    QTest::newRow("unindent the caret's line")
        << "    Beep 1" << 6 << 6 << true << "  Beep 1";
    // At most two spaces go from each line: one from the first, two of the three from the second
    // and none from the third.
    QTest::newRow("unindent takes what spaces there are")
        << " Beep 1\n   Beep 2\nBeep 3" << 0 << 20 << true
        << "Beep 1\n Beep 2\nBeep 3";
  }
  void TabAndShiftTabIndentWithSpaces() {
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, shift);
    QFETCH(QString, after);
    Shown s;
    s.Set(before);
    s.Select(from, to);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, and not as Key_Tab with a modifier.
    QTest::keyClick(&s.editor, shift ? Qt::Key_Backtab : Qt::Key_Tab,
                    shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(s.editor.toPlainText(), after);
    QVERIFY(!s.editor.toPlainText().contains('\t'));
    // One step of Undo takes it back.
    s.editor.undo();
    QCOMPARE(s.editor.toPlainText(), before);
  }

  void PastedTabsInTheIndentBecomeSpaces() {
    Shown s;
    // A tab goes on to the next step of two: alone it becomes two spaces, after one space it adds
    // just one more. The tab between the quotes belongs to the script's text and must survive.
    QApplication::clipboard()->setText(
        "For #I 1 2\n\tBeep 1\n \tMessage \"a\tb\"\nNext");
    s.editor.paste();
    QCOMPARE(s.editor.toPlainText(),
             QString("For #I 1 2\n  Beep 1\n  Message \"a\tb\"\nNext"));
  }

  void EnterKeepsTheIndentAndIndentsALoopBody() {
    Shown s;
    s.Set("  For #I 1 2");
    // The For line is indented by two, so its body starts at four. The next Enter follows a plain
    // command and only keeps the four.
    QTest::keyClick(&s.editor, Qt::Key_Return);
    QTest::keyClicks(&s.editor, "Beep 1");
    QTest::keyClick(&s.editor, Qt::Key_Return);
    QTest::keyClicks(&s.editor, "Beep 2");
    // Shift+Enter has to indent as well; the expected text ends in a line of four spaces and
    // nothing else.
    QTest::keyClick(&s.editor, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(s.editor.toPlainText(),
             QString("  For #I 1 2\n    Beep 1\n    Beep 2\n    "));
  }

  void CompletionOffersWhatFitsWhereTheCaretIs_data() {
    QTest::addColumn<QString>("text");
    // True stands for Ctrl+Space, false for the list that comes up while typing.
    QTest::addColumn<bool>("forced");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("command at the start")
        << "Me" << false << QStringList({"Message"});
    QTest::newRow("a command and its second item")
        << "  Wai" << false << QStringList({"Wait", "Wait Until"});
    QTest::newRow("every command beginning with Ma")
        << "Ma" << false << QStringList({"Match", "Maximize"});
    QTest::newRow("one letter waits") << "D" << false << QStringList();
    // Asking by key lifts the wait for a second letter, but no command begins with Z, so the list
    // is still empty.
    QTest::newRow("one letter on Ctrl+Space") << "Z" << true << QStringList();
    // After THEN a command is expected again, so commands are offered although the line has
    // already begun.
    QTest::newRow("after THEN")
        << "If #A THEN Ale" << false << QStringList({"Alert"});
    QTest::newRow("keywords in an argument")
        << "Beep Len" << false << QStringList({"Length"});
    QTest::newRow("keywords on Ctrl+Space")
        << "Message Le" << true << QStringList({"LEDs", "Left", "Length"});
    QTest::newRow("nothing inside a text")
        << "Message \"Len" << true << QStringList();
    QTest::newRow("nothing in a comment") << "; Mess" << true << QStringList();
    QTest::newRow("nothing after a variable prefix")
        << "$Len" << true << QStringList();
    // A word that is already complete would only be in the way of the next key; the row after this
    // one shows that Ctrl+Space lists it all the same.
    QTest::newRow("nothing for a word typed in full")
        << "Close" << false << QStringList();
    QTest::newRow("unless asked for")
        << "Close" << true << QStringList({"Close"});
  }
  void CompletionOffersWhatFitsWhereTheCaretIs() {
    QFETCH(QString, text);
    QFETCH(bool, forced);
    QFETCH(QStringList, offered);
    Shown s;
    s.Set(text);
    QCOMPARE(s.editor.ShowCompletions(forced), offered);
    // The popup must agree with the returned list: visible when something is offered, closed when
    // nothing is.
    QCOMPARE(s.editor.completer()->popup()->isVisible(), !offered.isEmpty());
    s.editor.completer()->popup()->hide();
  }

  void CompletionsComeFromTheCommandTable() {
    for (const Completion& entry : CommandCompletions()) {
      // The table is searched by the first word in capitals, so "Wait Until" is looked up as WAIT.
      // Without a space, find() returns npos and substr() keeps the whole word.
      std::string keyword =
          Utf8Upper(entry.word.substr(0, entry.word.find(' ')));
      bool in_table = false;
      for (const CommandEntry& command : CommandTable()) {
        in_table = in_table || command.keyword == keyword;
      }
      QVERIFY2(in_table, entry.word.c_str());
      // The text to insert must begin with the word shown, because it takes the place of what was
      // typed.
      QVERIFY2(EqualsIgnoreCase(entry.insert.substr(0, entry.word.size()),
                                entry.word),
               entry.insert.c_str());
    }
  }

  void TypingOpensTheListAndEnterInsertsTheTemplate() {
    Shown s;
    s.editor.setFocus();
    // Typed in lower case, while the result has the spelling of the list: the typed letters are
    // replaced and not merely completed.
    QTest::keyClicks(&s.editor, "getent");
    QAbstractItemView* popup = s.editor.completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->currentIndex().data().toString(),
             QString("GetEntry [string] [string] [string variable] [string]"));
    // Sent to the popup and not the editor, since an open popup receives the keys.
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(s.editor.toPlainText(),
             QString("GetEntry [string] [string] [string variable] [string]"));
    // The first placeholder is selected, so typing replaces it.
    QCOMPARE(s.editor.textCursor().selectedText(), QString("[string]"));
    QTest::keyClicks(&s.editor, "\"windows\"");
    QVERIFY(s.editor.toPlainText().startsWith("GetEntry \"windows\" [string]"));
    // Tab takes the list's choice too.
    QTest::keyClick(&s.editor, Qt::Key_End);
    // With the list closed, Enter starts a new line as usual. The End before it matters: a
    // placeholder still selected would be replaced by the line break.
    QTest::keyClick(&s.editor, Qt::Key_Return);
    QTest::keyClicks(&s.editor, "Mess");
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Tab);
    QCOMPARE(s.editor.textCursor().block().text(),
             QString("Message [string] {string} {options}"));
  }

  void PartnersOfLoopsAndLabels_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("partner");  // -1: none
    QTest::newRow("outer For") << 0 << 5;
    QTest::newRow("inner For") << 1 << 3;
    QTest::newRow("inner Next") << 3 << 1;
    QTest::newRow("outer Next") << 5 << 0;
    QTest::newRow("Goto") << 2 << 7;
    QTest::newRow("OnErr") << 6 << 7;
    QTest::newRow("label case matters") << 8 << -1;
    QTest::newRow("plain line") << 4 << -1;
    // Both loops are already closed when this Next comes.
    QTest::newRow("Next without For") << 9 << -1;
  }
  void PartnersOfLoopsAndLabels() {
    QFETCH(int, line);
    QFETCH(int, partner);
    Shown s;
    s.Set(
        "For #I 1 3\n"     // 0
        "  For #J 1 3\n"   // 1
        "    Goto Done\n"  // 2
        "  Next\n"         // 3
        "  Beep 1\n"       // 4
        "Next\n"           // 5
        "OnErr Done\n"     // 6
        "  :Done\n"        // 7
        "Goto done\n"      // 8
        "Next");           // 9
    QCOMPARE(s.editor.PartnerLine(line), partner);
    QTextCursor cursor(s.editor.document()->findBlockByNumber(line));
    s.editor.setTextCursor(cursor);
    // The result tells whether there was a partner. Without one the caret must stay where it was,
    // which the next check covers.
    QCOMPARE(s.editor.JumpToPartner(), partner >= 0);
    QCOMPARE(s.Line(), partner >= 0 ? partner : line);
  }

  void CtrlClickOnALabelJumpsToIt() {
    Shown s;
    s.Set("Goto Later\nBeep 1\n:Later");
    QTextCursor label(s.editor.document());
    // "Goto " takes positions 0 to 4, so 7 lies well inside "Later". cursorRect() gives viewport
    // coordinates, which is why the clicks go to the viewport and not to the editor.
    label.setPosition(7);
    QPoint at = s.editor.cursorRect(label).center();
    QTest::mouseClick(s.editor.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      at);
    QCOMPARE(s.Line(), 2);
    // A plain click only moves the caret.
    QTest::mouseClick(s.editor.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(s.Line(), 0);
  }

  void HoverTellsSyntaxAndProblems_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("contains");  // empty: no tip
    // The tip is rich text, so the quotes of the syntax arrive as entities.
    QTest::newRow("command") << "Activate \"Notepad\"" << 2
                             << "<b>Activate {&quot;title&quot; | handle}</b>";
    QTest::newRow("command, its sentence")
        << "Activate \"Notepad\"" << 2 << "the active window";
    QTest::newRow("keyword") << "Beep Length \"ab\"" << 7 << "Length [string]";
    QTest::newRow("problem") << "\tBeep 1" << 0 << "A tab does not count";
    QTest::newRow("label found") << "Goto A\n:A" << 5 << "Goes to line 2";
    QTest::newRow("label missing") << "Goto A" << 5 << "No line defines";
    QTest::newRow("plain text") << "Message \"hello\"" << 11 << "";
  }
  void HoverTellsSyntaxAndProblems() {
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(QString, contains);
    Shown s;
    s.Set(text);
    QTextCursor cursor(s.editor.document());
    cursor.setPosition(column);
    QRect rect = s.editor.cursorRect(cursor);
    // The middle of the character after the position.
    QPoint at(rect.left() + s.editor.fontMetrics().horizontalAdvance('M') / 2,
              rect.center().y());
    QString tip = s.editor.ToolTipAt(at);
    // Every string contains the empty one, so "no tip" has to be checked by equality.
    if (contains.isEmpty()) {
      QCOMPARE(tip, QString());
    } else {
      QVERIFY2(tip.contains(contains), qPrintable(tip));
    }
  }

  void ErrorMarksShowTheirMessage() {
    Shown s;
    s.Set("Beep 1\nActivate \"x\"");
    QVERIFY(s.editor.GutterWidth() > 0);
    // Lines count from 0 here, so the mark goes to the Activate line.
    s.editor.SetErrorMark(1, "No window exists with the title specified");
    QCOMPARE(s.editor.ErrorMarkLines(), std::vector<int>{1});
    // Over the line's text as over the mark.
    QTextCursor text(s.editor.document()->findBlockByNumber(1));
    // Ten characters in is the x between the quotes. The two extra pixels below move the point off
    // the edge of the character and onto it.
    text.setPosition(text.position() + 10);
    QPoint at = s.editor.cursorRect(text).center() + QPoint(2, 0);
    QCOMPARE(s.editor.ToolTipAt(at),
             QString("No window exists with the title specified"));
    s.editor.ClearErrorMarks();
    QCOMPARE(s.editor.ErrorMarkLines(), std::vector<int>{});
  }
};

testing::RegisterEditorTest<ScriptEditorTest> registered;

}  // namespace
}  // namespace brisquel

#include "script_editor_test.moc"
