/*
 * A plain-text editor for scripts, with a line-number gutter, error marks, tool tips, jumps
 * between partner lines and a completion list. Error marks live on the text blocks themselves; the
 * gutter, the line colours and the tips all read them from there. A caret move or an edit rebuilds
 * the extra selections, which look up the partner line through a cache keyed by the document's
 * revision. A typed letter goes into the document first, and only then does the completion code
 * look at the word before the caret. Accepting an entry replaces the text from the remembered word
 * start to the caret.
 */
#include "shell/editor/script_editor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

#include "base/text.h"
#include "commands/command_table.h"
#include "shell/editor/command_help.h"
#include "shell/editor/script_highlighter.h"
#include "shell/editor/script_structure.h"

namespace brisquel {
namespace {

// The completer matches typed letters against the word role, while the insert role holds the full
// template that goes into the text. The list displays the template too.
constexpr int kWordRole = Qt::UserRole + 1;
constexpr int kInsertRole = Qt::UserRole + 2;
// Letters typed before the list opens by itself.
constexpr int kCommandLetters = 2;
constexpr int kKeywordLetters = 3;

// The message of a failed line, attached to its text block. The document owns it and deletes it
// with the block, and because it hangs on the block and not on a line number, it stays with its
// line when lines are added or removed above.
class ErrorMark final : public QTextBlockUserData {
 public:
  explicit ErrorMark(QString message) : message_(std::move(message)) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Null for a block without user data, and also for data of another type.
const ErrorMark* MarkOf(const QTextBlock& block) {
  return dynamic_cast<const ErrorMark*>(block.userData());
}

// Rows keep the order of `entries`, on which the completer's sorted lookup relies. The model
// belongs to `parent`.
QStandardItemModel* ModelOf(const std::vector<Completion>& entries,
                            QObject* parent) {
  auto* model = new QStandardItemModel(parent);
  for (const Completion& entry : entries) {
    auto* item = new QStandardItem(QString::fromStdString(entry.insert));
    item->setData(QString::fromStdString(entry.word), kWordRole);
    item->setData(QString::fromStdString(entry.insert), kInsertRole);
    item->setEditable(false);
    model->appendRow(item);
  }
  return model;
}

// Tabs do not count, which is why pasted text has its leading tabs turned into spaces first.
int LeadingSpaces(const QString& text) {
  int count = 0;
  while (count < text.size() && text[count] == ' ') ++count;
  return count;
}

// Leading tabs of each line become spaces, one indent step for each.
QString LeadingTabsToSpaces(const QString& text) {
  QStringList lines = text.split('\n');
  for (QString& line : lines) {
    QString indent;
    int pos = 0;
    for (; pos < line.size() && (line[pos] == ' ' || line[pos] == '\t');
         ++pos) {
      if (line[pos] == ' ') {
        indent += ' ';
      } else {
        // A tab fills up to the next indent stop, not by a fixed width. With a step of 4, a space
        // followed by a tab gives 1 + 3 = 4 spaces, and a second tab gives 8.
        int width =
            ScriptEditor::kIndent - indent.size() % ScriptEditor::kIndent;
        indent += QString(width, ' ');
      }
    }
    line = indent + line.mid(pos);
  }
  return lines.join('\n');
}

// The span of the first placeholder ("[...]", brackets nested) in a
// template, or an empty span.
std::pair<int, int> FirstPlaceholder(const QString& text) {
  // In "Run, [A[,B]]" the outer bracket opens at 5, the inner one raises the depth to 2, and the
  // depth returns to 0 at 11, so the result is {5, 7}. A bracket that is never closed gives the
  // empty span.
  int open = text.indexOf('[');
  if (open < 0) return {0, 0};
  int depth = 0;
  for (int i = open; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0) return {open, i + 1 - open};
  }
  return {0, 0};
}

// Tool tips may be read as rich text, so characters such as "<" must be escaped before they are
// joined with tags.
QString Escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

// Finds the token covering `column`, its end excluded, or null. Tokens may overlap where a problem
// is reported: with `problems_first` the problem wins at once, otherwise it is returned only if no
// other kind covers the column. The pointer refers into `tokens`, so the vector must outlive it.
const ScriptToken* TokenAt(const std::vector<ScriptToken>& tokens, int column,
                           bool problems_first) {
  const ScriptToken* found = nullptr;
  for (const ScriptToken& token : tokens) {
    if (column < token.start || column >= token.start + token.length) continue;
    if (problems_first && token.kind == TokenKind::kProblem) return &token;
    if (found == nullptr || found->kind == TokenKind::kProblem) found = &token;
  }
  return found;
}

// Expects `keyword` in upper case, as only the table's side is converted here. An unknown word
// gives an empty tip.
QString KeywordToolTip(std::string_view keyword) {
  for (const Completion& entry : KeywordCompletions()) {
    if (Utf8Upper(entry.word) == keyword) {
      return "<b>" + Escaped(entry.insert) + "</b><br>Keyword";
    }
  }
  return QString();
}

// The lines a selection covers; one that ends at the start of a line leaves
// that line out.
std::pair<int, int> SelectedLines(const QTextCursor& cursor) {
  QTextDocument* document = cursor.document();
  QTextBlock first = document->findBlock(cursor.selectionStart());
  QTextBlock last = document->findBlock(cursor.selectionEnd());
  int last_number = last.blockNumber();
  // A selection from block 3 to the very start of block 5 gives {3, 4}. Without a selection both
  // numbers are the caret's block.
  if (cursor.hasSelection() && cursor.selectionEnd() == last.position() &&
      last_number > first.blockNumber()) {
    --last_number;
  }
  return {first.blockNumber(), last_number};
}

// Inside a text, a comment or a label nothing is offered.
bool InQuietPlace(const QString& line, int column) {
  std::string tokenizable = TokenizableLine(line);
  for (const ScriptToken& token : TokenizeLine(tokenizable)) {
    int end = token.start + token.length;
    switch (token.kind) {
      case TokenKind::kComment:
        // Strictly before: at the comment's own first column the place is still open.
        if (token.start < column) return true;
        break;
      case TokenKind::kString: {
        // A lone quote is not its own closing quote, hence the length test. An unclosed text stays
        // quiet to the end of the line, even past the token's end.
        bool closed = token.length > 1 && tokenizable[end - 1] == '"';
        if (token.start < column && (column < end || !closed)) return true;
        break;
      }
      case TokenKind::kLabel:
        // Both ends count, so a caret directly behind a label is quiet as well.
        if (token.start <= column && column <= end) return true;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace

// The strip left of the text. It keeps no data of its own: painting and tips are passed to the
// editor, which knows where the blocks lie and which of them carry marks.
class ScriptEditor::Gutter final : public QWidget {
 public:
  explicit Gutter(ScriptEditor* editor) : QWidget(editor), editor_(editor) {
    setObjectName("Gutter");
  }
  QSize sizeHint() const override { return QSize(editor_->GutterWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      QString tip = editor_->GutterToolTip(help->pos().y());
      if (tip.isEmpty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(help->globalPos(), tip, this);
      }
      // Handled even when there is no tip, so that the default handling does not run.
      return true;
    }
    return QWidget::event(event);
  }
  // A click on a number selects its line.
  void mousePressEvent(QMouseEvent* event) override {
    // The gutter and the viewport start at the same height, so the click's y can be used as a
    // viewport position unchanged.
    QTextCursor cursor =
        editor_->cursorForPosition(QPoint(0, event->position().toPoint().y()));
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
    editor_->setFocus();
  }

 private:
  ScriptEditor* editor_;
};

// The gutter, the completer and both models are children of the editor, and the highlighter is
// handed the document. Only one model is attached to the completer at a time; ShowCompletions()
// swaps them by the caret's place. Colours and gutter width are set last, once the font and the
// signals are in place.
ScriptEditor::ScriptEditor(QWidget* parent)
    : QPlainTextEdit(parent),
      gutter_(new Gutter(this)),
      highlighter_(new ScriptHighlighter(document())),
      colors_(ColorsFor(false)),
      completer_(new QCompleter(this)),
      command_model_(ModelOf(CommandCompletions(), this)),
      keyword_model_(ModelOf(KeywordCompletions(), this)) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFrameShape(QFrame::NoFrame);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  setFont(font);
  setTabStopDistance(fontMetrics().horizontalAdvance(' ') * kIndent);

  completer_->setWidget(this);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  // This promises the completer a sorted model so that it can search by halves. Both completion
  // tables must therefore be sorted by word without regard to case, or entries would be missed.
  completer_->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
  completer_->setCompletionRole(kWordRole);
  completer_->setModel(command_model_);
  completer_->setMaxVisibleItems(12);
  completer_->popup()->setObjectName("Completions");
  connect(completer_, QOverload<const QModelIndex&>::of(&QCompleter::activated),
          this, &ScriptEditor::InsertCompletion);

  connect(this, &QPlainTextEdit::blockCountChanged, this,
          &ScriptEditor::UpdateGutterWidth);
  connect(this, &QPlainTextEdit::updateRequest, this,
          &ScriptEditor::UpdateGutter);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this,
          &ScriptEditor::UpdateExtraSelections);
  connect(this, &QPlainTextEdit::textChanged, this,
          &ScriptEditor::UpdateExtraSelections);
  UpdateColors();
  UpdateGutterWidth();
}

ScriptEditor::~ScriptEditor() = default;

QWidget* ScriptEditor::gutter() const {
  return gutter_;
}

// The colours are fetched first, because the highlighter, the extra selections and the gutter all
// draw from them. Runs again whenever the palette changes.
void ScriptEditor::UpdateColors() {
  colors_ = ColorsFor(IsDark(palette()));
  highlighter_->SetColors(colors_);
  UpdateExtraSelections();
  gutter_->update();
}

int ScriptEditor::GutterWidth() const {
  int digits = 1;
  for (int count = std::max(1, blockCount()); count >= 10; count /= 10) {
    ++digits;
  }
  digits = std::max(digits, 3);
  QFontMetrics metrics(font());
  // Room for the error mark on the left, the numbers, a gap on the right.
  return metrics.height() + 4 + metrics.horizontalAdvance('9') * digits + 8;
}

void ScriptEditor::UpdateGutterWidth() {
  setViewportMargins(GutterWidth(), 0, 0, 0);
}

void ScriptEditor::UpdateGutter(const QRect& rect, int dy) {
  // A vertical scroll moves the pixels already painted; otherwise just the changed strip is
  // repainted. An update that covers the whole viewport may follow a change of layout, so the
  // width is set again.
  if (dy != 0) {
    gutter_->scroll(0, dy);
  } else {
    gutter_->update(0, rect.y(), gutter_->width(), rect.height());
  }
  if (rect.contains(viewport()->rect())) UpdateGutterWidth();
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  QRect area = contentsRect();
  // The viewport margin only leaves the room free; the gutter has to be placed into it by hand at
  // each resize.
  gutter_->setGeometry(
      QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void ScriptEditor::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) UpdateColors();
  if (event->type() == QEvent::FontChange) UpdateGutterWidth();
}

void ScriptEditor::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), colors_.gutter_background);
  QFontMetrics metrics(font());
  const int mark_size = metrics.height() - 2;
  const int current = textCursor().blockNumber();
  QTextBlock block = firstVisibleBlock();
  // Block geometry is in document coordinates; the content offset turns it into viewport
  // coordinates, which the gutter shares vertically.
  int top =
      qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    int height = qRound(blockBoundingRect(block).height());
    // Blocks above the area to repaint are skipped, but their height still counts towards `top`.
    if (block.isVisible() && top + height >= event->rect().top()) {
      if (MarkOf(block) != nullptr) {
        QRectF circle(3, top + (height - mark_size) / 2.0, mark_size,
                      mark_size);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors_.error_mark);
        painter.drawEllipse(circle);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, "!");
      }
      bool is_current = block.blockNumber() == current;
      // The font is set anew for each number, since a mark painted just before leaves the painter
      // with a bold one.
      QFont number_font = font();
      number_font.setBold(is_current);
      painter.setFont(number_font);
      painter.setPen(is_current ? colors_.gutter_current_text
                                : colors_.gutter_text);
      // Block numbers start at 0, the numbers shown at 1. The text ends 6 pixels short of the
      // gutter's right edge.
      painter.drawText(0, top, gutter_->width() - 6, metrics.height(),
                       Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
    block = block.next();
  }
}

QString ScriptEditor::GutterToolTip(int y) const {
  QTextBlock block = cursorForPosition(QPoint(0, y)).block();
  const ErrorMark* mark = MarkOf(block);
  return mark == nullptr ? QString() : mark->message().toHtmlEscaped();
}

// `line` counts from 0; a line outside the document is ignored without a signal. The block takes
// ownership of the new mark and deletes the one it had. Setting user data is no text change, so
// the colours and the gutter are refreshed by hand.
void ScriptEditor::SetErrorMark(int line, const QString& message) {
  QTextBlock block = document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  block.setUserData(new ErrorMark(message));
  UpdateExtraSelections();
  gutter_->update();
  emit ErrorMarksChanged();
}

void ScriptEditor::ClearErrorMarks() {
  bool any = false;
  for (QTextBlock block = document()->begin(); block.isValid();
       block = block.next()) {
    if (MarkOf(block) != nullptr) {
      // Setting null deletes the mark.
      block.setUserData(nullptr);
      any = true;
    }
  }
  // With nothing cleared there is no repaint, and listeners get no signal.
  if (!any) return;
  UpdateExtraSelections();
  gutter_->update();
  emit ErrorMarksChanged();
}

std::vector<int> ScriptEditor::ErrorMarkLines() const {
  std::vector<int> lines;
  for (QTextBlock block = document()->begin(); block.isValid();
       block = block.next()) {
    if (MarkOf(block) != nullptr) lines.push_back(block.blockNumber());
  }
  return lines;
}

QString ScriptEditor::ErrorMarkAt(int line) const {
  const ErrorMark* mark = MarkOf(document()->findBlockByNumber(line));
  return mark == nullptr ? QString() : mark->message();
}

const std::map<int, int>& ScriptEditor::Loops() const {
  // The loop search reads the whole document, while this is asked at each caret move. The revision
  // changes with each edit, so equal revisions mean the stored map still fits. The reference
  // returned shows new contents once a later call refills the map.
  if (loops_revision_ != document()->revision()) {
    loops_ = LoopPartners(*document());
    loops_revision_ = document()->revision();
  }
  return loops_;
}

// A label use on the line takes precedence over a loop partner. Lines count from 0, and -1 means
// that there is no such line or no partner.
int ScriptEditor::PartnerLine(int line) const {
  QTextBlock block = document()->findBlockByNumber(line);
  if (!block.isValid()) return -1;
  LabelUse use = LabelUseIn(block.text());
  if (use.start >= 0) return FindLabelLine(*document(), use.name);
  auto loop = Loops().find(line);
  return loop == Loops().end() ? -1 : loop->second;
}

// Puts the caret on the first character after the partner line's indentation. Without a partner
// the caret stays and the result is false.
bool ScriptEditor::JumpToPartner() {
  int target = PartnerLine(textCursor().blockNumber());
  if (target < 0) return false;
  QTextBlock block = document()->findBlockByNumber(target);
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + LeadingSpaces(block.text()));
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

void ScriptEditor::UpdateExtraSelections() {
  QList<QTextEdit::ExtraSelection> selections;
  auto whole_line = [&](const QTextBlock& block, const QColor& color) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(color);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = QTextCursor(block);
    selections << selection;
  };
  auto span = [&](const QTextBlock& block, int start, int length) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(colors_.match);
    selection.cursor = QTextCursor(block);
    selection.cursor.setPosition(block.position() + start);
    selection.cursor.setPosition(block.position() + start + length,
                                 QTextCursor::KeepAnchor);
    selections << selection;
  };
  QTextBlock current = textCursor().block();
  // A marked caret line is left to the loop below, so it gets the error colour and not two
  // backgrounds.
  if (MarkOf(current) == nullptr) whole_line(current, colors_.current_line);
  for (QTextBlock block = document()->begin(); block.isValid();
       block = block.next()) {
    if (MarkOf(block) != nullptr) whole_line(block, colors_.error_line);
  }
  // The partner of the caret's line, and what ties the two.
  LabelUse use = LabelUseIn(current.text());
  int partner = PartnerLine(current.blockNumber());
  // A label use is highlighted even if nothing defines the label; the defining line is added, from
  // its indentation to its end, only when found.
  if (use.start >= 0) {
    span(current, use.start, use.length);
    if (partner >= 0) {
      QTextBlock label = document()->findBlockByNumber(partner);
      int start = LeadingSpaces(label.text());
      span(label, start, label.text().size() - start);
    }
  } else if (partner >= 0) {
    // For a loop the first command word on each of the two lines is highlighted, and the break
    // stops at that one.
    for (const QTextBlock& block :
         {current, document()->findBlockByNumber(partner)}) {
      for (const ScriptToken& token : EditorLineTokens(block.text())) {
        if (token.kind == TokenKind::kCommand) {
          span(block, token.start, token.length);
          break;
        }
      }
    }
  }
  setExtraSelections(selections);
}

bool ScriptEditor::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    QKeySequence pressed(key->keyCombination());
    // Qt asks here whether the editor wants a key before trying it as a shortcut. Leaving the
    // event ignored, and keeping it from the base class, which might claim the key for text
    // editing, lets the window's shortcut run.
    if (window_shortcuts_.contains(pressed)) {
      event->ignore();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

bool ScriptEditor::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip = ToolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
  }
  return QPlainTextEdit::viewportEvent(event);
}

// Goes from the pointer to a column, from there to a token, and picks the tip by the token's kind.
// A command, keyword or label answers for itself even on a marked line; elsewhere in the text the
// line's error message is shown.
QString ScriptEditor::ToolTipAt(const QPoint& pos) const {
  QTextCursor cursor = cursorForPosition(pos);
  QTextBlock block = cursor.block();
  QTextLayout* layout = block.layout();
  if (layout == nullptr || layout->lineCount() == 0) return QString();
  QRectF geometry = blockBoundingGeometry(block).translated(contentOffset());
  // With wrapping off, a block has a single layout line, so the first is enough.
  QTextLine line = layout->lineAt(0);
  qreal x = pos.x() - geometry.left();
  // The nearest text position would also be found for a pointer beside or below the text, so such
  // points are turned away here.
  if (x < 0 || x > line.naturalTextWidth() || pos.y() < geometry.top() ||
      pos.y() > geometry.bottom()) {
    return QString();
  }
  // Asks for the character under the pointer; the default would round to the nearest gap between
  // characters.
  int column = line.xToCursor(x, QTextLine::CursorOnCharacter);
  std::vector<ScriptToken> tokens = EditorLineTokens(block.text());
  const ScriptToken* token = TokenAt(tokens, column, true);
  // Over the text of a line that failed: what failed.
  const ErrorMark* mark = MarkOf(block);
  QString failed =
      mark == nullptr ? QString() : mark->message().toHtmlEscaped();
  if (token == nullptr) return failed;
  std::string line_text = TokenizableLine(block.text());
  switch (token->kind) {
    case TokenKind::kProblem: return Escaped(token->note);
    case TokenKind::kCommand: {
      const CommandSummary* summary =
          FindCommandSummary(TokenKeyword(line_text, *token));
      if (summary == nullptr) return QString();
      return "<b>" + Escaped(summary->syntax) + "</b><br>" +
             Escaped(summary->description);
    }
    case TokenKind::kKeyword:
      return KeywordToolTip(TokenKeyword(line_text, *token));
    case TokenKind::kLabel: {
      // A leading colon marks the line that defines the label, which has nowhere to go.
      if (line_text[token->start] == ':') return QString();
      int target = PartnerLine(block.blockNumber());
      return target < 0 ? "No line defines this label."
                        : QString("Goes to line %1 (F12 or Ctrl+click).")
                              .arg(target + 1);
    }
    default: return failed;
  }
}

void ScriptEditor::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  // The base class runs first, so the caret is already on the clicked line when JumpToPartner()
  // starts from it. A Ctrl+drag that selected text is no jump.
  if (event->button() != Qt::LeftButton ||
      !event->modifiers().testFlag(Qt::ControlModifier) ||
      textCursor().hasSelection()) {
    return;
  }
  QTextCursor cursor = cursorForPosition(event->position().toPoint());
  int column = cursor.positionInBlock();
  std::vector<ScriptToken> tokens = EditorLineTokens(cursor.block().text());
  const ScriptToken* token = TokenAt(tokens, column, false);
  // A click on the right half of a token's last character yields the column behind it. For a token
  // covering columns 5 to 8 that is 9, which finds nothing, so column 8 is tried.
  if (token == nullptr && column > 0)
    token = TokenAt(tokens, column - 1, false);
  if (token != nullptr && (token->kind == TokenKind::kLabel ||
                           token->kind == TokenKind::kCommand)) {
    JumpToPartner();
  }
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (completer_->popup()->isVisible()) {
    switch (key) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // The list takes these: accept, or close it.
        event->ignore();
        return;
      default: break;
    }
  }
  if (key == Qt::Key_Space && modifiers.testFlag(Qt::ControlModifier)) {
    ShowCompletions(true);
    return;
  }
  // Shift is not tested, so capitals and Shift+Enter count as plain.
  bool plain =
      !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (key == Qt::Key_Tab && plain) {
    Indent();
    return;
  }
  if (key == Qt::Key_Backtab) {
    Unindent();
    return;
  }
  // Shift+Enter would put a line separator inside one script line.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
    InsertLineBreak();
    return;
  }
  // The key changes the document first, so that the completion below sees the new word. An open
  // list is also refreshed after keys that type no letter, such as Backspace.
  QPlainTextEdit::keyPressEvent(event);
  QString text = event->text();
  bool letter = !text.isEmpty() && text[0].isLetter() && plain;
  if (letter || completer_->popup()->isVisible()) UpdateCompletions();
}

void ScriptEditor::InsertLineBreak() {
  QTextCursor cursor = textCursor();
  QString line = cursor.block().text();
  // The caret's column caps the indent. With the caret at column 2 of a line indented by 4, the
  // new line gets 2 spaces and keeps the 2 that stood behind the caret, so its text stays at
  // column 4.
  int indent = std::min(LeadingSpaces(line), cursor.positionInBlock());
  std::string tokenizable = TokenizableLine(line);
  static const int kFor = CommandNumber("FOR");
  // Only a break at the very end of a FOR line indents the next line further; splitting the line
  // earlier does not.
  bool opens_loop = Commands().MatchKeyword(tokenizable) == kFor &&
                    cursor.positionInBlock() >= line.size();
  if (opens_loop) indent += kIndent;
  // One edit block makes the whole break a single undo step.
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  cursor.insertBlock();
  cursor.insertText(QString(indent, ' '));
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

// Works on blocks `first` to `last`, both included, as one undo step. Empty lines get no spaces,
// and a line with less than one step of indentation loses just what it has.
void ScriptEditor::IndentLines(int first, int last, bool indent) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (int number = first; number <= last; ++number) {
    QTextBlock block = document()->findBlockByNumber(number);
    cursor.setPosition(block.position());
    if (indent) {
      if (!block.text().isEmpty()) cursor.insertText(QString(kIndent, ' '));
    } else {
      int remove = std::min(LeadingSpaces(block.text()), kIndent);
      cursor.setPosition(block.position() + remove, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
  }
  cursor.endEditBlock();
}

void ScriptEditor::Indent() {
  QTextCursor cursor = textCursor();
  auto [first, last] = SelectedLines(cursor);
  if (cursor.hasSelection()) {
    int anchor = cursor.anchor();
    int position = cursor.position();
    IndentLines(first, last, true);
    // Keep the whole lines selected, so that Tab can be pressed again.
    QTextBlock from = document()->findBlockByNumber(first);
    QTextBlock to = document()->findBlockByNumber(last);
    QTextCursor selection(document());
    // Remembers which end the caret was on, so that extending the selection with Shift goes on
    // from the same side.
    bool forward = anchor <= position;
    selection.setPosition(forward ? from.position()
                                  : to.position() + to.length() - 1);
    selection.setPosition(
        forward ? to.position() + to.length() - 1 : from.position(),
        QTextCursor::KeepAnchor);
    setTextCursor(selection);
    return;
  }
  int column = cursor.positionInBlock();
  // Fills up to the next stop: with a step of 4, column 5 gets 3 spaces and column 8 gets 4.
  cursor.insertText(QString(kIndent - column % kIndent, ' '));
  setTextCursor(cursor);
}

// Without a selection this takes a step off the caret's line, wherever in the line the caret
// stands.
void ScriptEditor::Unindent() {
  QTextCursor cursor = textCursor();
  auto [first, last] = SelectedLines(cursor);
  IndentLines(first, last, false);
}

void ScriptEditor::insertFromMimeData(const QMimeData* source) {
  if (source->hasText()) {
    // Replaces the selection, if there is one. Plain text is preferred, so formatting on the
    // clipboard is dropped.
    textCursor().insertText(LeadingTabsToSpaces(source->text()));
    ensureCursorVisible();
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

// Collects ASCII letters backwards from the caret. `start` receives the word's column in its line
// and must not be null; for an empty word it is the caret's own column.
QString ScriptEditor::WordBeforeCaret(int* start) const {
  QTextCursor cursor = textCursor();
  QString line = cursor.block().text();
  int end = cursor.positionInBlock();
  int begin = end;
  while (begin > 0 && line[begin - 1].isLetter() &&
         line[begin - 1].unicode() < 0x80) {
    --begin;
  }
  *start = begin;
  return line.mid(begin, end - begin);
}

// Opens, refreshes or hides the list for the word before the caret and returns the words offered,
// empty when hidden. `forced`, set by Ctrl+Space, lifts the minimum length, so even an empty word
// is completed, but the quiet places still apply.
QStringList ScriptEditor::ShowCompletions(bool forced) {
  auto hide = [this] {
    completer_->popup()->hide();
    return QStringList();
  };
  int start = 0;
  QString word = WordBeforeCaret(&start);
  QString line = textCursor().block().text();
  if (InQuietPlace(line, start)) return hide();
  if (start > 0 && QString("#$!@").contains(line[start - 1])) return hide();
  // A command begins the line (after spaces), or follows THEN.
  QString before = line.left(start).trimmed();
  // In "IF x THEN ru" the text before the word is trimmed to "IF x THEN", which makes it a command
  // position. The space in " THEN" keeps a longer word with that ending from counting; the last
  // test covers a line that starts with THEN.
  bool command_position = before.isEmpty() ||
                          before.endsWith(" THEN", Qt::CaseInsensitive) ||
                          before.compare("THEN", Qt::CaseInsensitive) == 0;
  QStandardItemModel* model =
      command_position ? command_model_ : keyword_model_;
  int needed = forced             ? 0
               : command_position ? kCommandLetters
                                  : kKeywordLetters;
  if (word.size() < needed) return hide();
  // Setting a model makes the completer start over, so it is done only when the kind of position
  // changes.
  if (completer_->model() != model) completer_->setModel(model);
  completer_->setCompletionPrefix(word);
  QAbstractItemModel* shown = completer_->completionModel();
  if (shown->rowCount() == 0) return hide();
  QStringList words;
  for (int row = 0; row < shown->rowCount(); ++row) {
    words << shown->index(row, 0).data(kWordRole).toString();
  }
  // A word typed in full stands as it is: Enter then ends the line.
  if (!forced && words.contains(word, Qt::CaseInsensitive)) return hide();
  // Kept as a document position, since InsertCompletion() runs later, when more letters may have
  // been typed.
  completion_start_ = textCursor().block().position() + start;
  QAbstractItemView* popup = completer_->popup();
  // Selects the first entry, so that Enter accepts it without an arrow key.
  popup->setCurrentIndex(shown->index(0, 0));
  QTextCursor at_start = textCursor();
  at_start.setPosition(completion_start_);
  // The list is placed in the editor's coordinates, the caret is given in
  // the viewport's (beside the gutter).
  QRect rect = cursorRect(at_start).translated(viewport()->pos());
  rect.setWidth(popup->sizeHintForColumn(0) +
                popup->verticalScrollBar()->sizeHint().width() + 8);
  completer_->complete(rect);
  return words;
}

void ScriptEditor::UpdateCompletions() {
  ShowCompletions(false);
}

void ScriptEditor::InsertCompletion(const QModelIndex& index) {
  // Without a remembered word start there is nothing to replace.
  if (completion_start_ < 0) return;
  QString insert = index.data(kInsertRole).toString();
  QTextCursor cursor = textCursor();
  int end = cursor.position();
  cursor.setPosition(completion_start_);
  // The range runs to the present caret, so the typed letters are replaced and not doubled,
  // whatever their case.
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.insertText(insert);
  auto [offset, length] = FirstPlaceholder(insert);
  if (length > 0) {
    // Selects the first placeholder so that the next key overwrites it. For "Run, [A]" inserted at
    // 100, the selection runs from 105 to 108. Without a placeholder the caret stays behind the
    // inserted text.
    cursor.setPosition(completion_start_ + offset);
    cursor.setPosition(completion_start_ + offset + length,
                       QTextCursor::KeepAnchor);
  }
  setTextCursor(cursor);
  completion_start_ = -1;
}

}  // namespace brisquel
