/*
 * Searches and edits the text of a QPlainTextEdit from a bar of controls. The buttons and the
 * Return key lead to the find and replace methods, and both search directions share Find, which
 * moves the editor's selection onto the match. That selection is the only record of where the
 * search stands: ReplaceOne looks at it to decide whether there is something to replace.
 * ReplaceAll instead walks the document from its start with a cursor of its own. Results go out
 * through the Message signal and the colour of the find field.
 */
#include "shell/editor/find_bar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

namespace brisquel {

// `editor` is kept as a plain pointer and used unchecked, so it must be non-null and outlive any
// use of the bar.
FindBar::FindBar(QPlainTextEdit* editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      find_(new QLineEdit(this)),
      replace_(new QLineEdit(this)),
      match_case_(new QCheckBox("Match &case", this)),
      replace_label_(new QLabel("Replace &with:", this)),
      replace_button_(new QPushButton("&Replace", this)),
      replace_all_button_(new QPushButton("Replace &All", this)) {
  setObjectName("FindBar");
  find_->setObjectName("FindText");
  replace_->setObjectName("ReplaceText");
  find_->setClearButtonEnabled(true);
  auto* find_label = new QLabel("&Find:", this);
  find_label->setBuddy(find_);
  replace_label_->setBuddy(replace_);
  auto* previous = new QPushButton("&Previous", this);
  auto* next = new QPushButton("&Next", this);
  auto* close = new QToolButton(this);
  close->setText("×");
  close->setAutoRaise(true);
  close->setToolTip("Close (Escape)");
  for (QPushButton* button :
       {previous, next, replace_button_, replace_all_button_}) {
    // Inside a dialog, an auto-default button would take the Return key meant for the text fields.
    button->setAutoDefault(false);
  }

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(find_label, 0, 0);
  layout->addWidget(find_, 0, 1);
  layout->addWidget(previous, 0, 2);
  layout->addWidget(next, 0, 3);
  layout->addWidget(match_case_, 0, 4);
  layout->addWidget(close, 0, 5);
  layout->addWidget(replace_label_, 1, 0);
  layout->addWidget(replace_, 1, 1);
  layout->addWidget(replace_button_, 1, 2);
  layout->addWidget(replace_all_button_, 1, 3);
  layout->setColumnStretch(1, 1);

  connect(find_, &QLineEdit::returnPressed, this, &FindBar::FindNext);
  // A red mark speaks of the old text, so an edit clears it until the next search.
  connect(find_, &QLineEdit::textChanged, this, [this] { MarkFound(true); });
  connect(replace_, &QLineEdit::returnPressed, this, &FindBar::ReplaceOne);
  connect(next, &QPushButton::clicked, this, &FindBar::FindNext);
  connect(previous, &QPushButton::clicked, this, &FindBar::FindPrevious);
  connect(replace_button_, &QPushButton::clicked, this, &FindBar::ReplaceOne);
  connect(replace_all_button_, &QPushButton::clicked, this,
          &FindBar::ReplaceAll);
  connect(close, &QToolButton::clicked, this, &FindBar::Close);
  hide();
}

void FindBar::Open(bool replace) {
  QTextCursor cursor = editor_->textCursor();
  QString selected = cursor.selectedText();
  // Qt gives a line break in a selection as U+2029, not as a newline. A selection across lines
  // leaves the earlier search text in place.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)) {
    find_->setText(selected);
  }
  for (QWidget* widget :
       {static_cast<QWidget*>(replace_label_), static_cast<QWidget*>(replace_),
        static_cast<QWidget*>(replace_button_),
        static_cast<QWidget*>(replace_all_button_)}) {
    widget->setVisible(replace);
  }
  show();
  if (replace && !find_->text().isEmpty()) {
    replace_->setFocus();
    replace_->selectAll();
  } else {
    find_->setFocus();
    find_->selectAll();
  }
}

void FindBar::Close() {
  hide();
  editor_->setFocus();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers().testFlag(Qt::ShiftModifier)) {
    FindPrevious();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool FindBar::FindNext() {
  return Find(false);
}
bool FindBar::FindPrevious() {
  return Find(true);
}

bool FindBar::Find(bool backward) {
  QString text = find_->text();
  if (text.isEmpty()) {
    // With nothing to look for, the bar asks for it. A closed bar opens without the replace row,
    // since a child of a hidden widget is not visible.
    Open(replace_->isVisible());
    return false;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  if (match_case_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  QTextDocument* document = editor_->document();
  // Qt searches on from the end of a selection, or back from its start, so a repeated call steps
  // past the current match.
  QTextCursor found = document->find(text, editor_->textCursor(), flags);
  if (found.isNull()) {
    // Round the end (or the start) once.
    QTextCursor from(document);
    if (backward) from.movePosition(QTextCursor::End);
    found = document->find(text, from, flags);
  }
  MarkFound(!found.isNull());
  if (found.isNull()) {
    emit Message("Not found: " + text);
    return false;
  }
  editor_->setTextCursor(found);
  editor_->ensureCursorVisible();
  emit Message(QString());
  return true;
}

// The whole selection must equal the search text: for "end" without Match case, "END" passes and
// "ending" does not.
bool FindBar::SelectionMatches() const {
  QString selected = editor_->textCursor().selectedText();
  Qt::CaseSensitivity sensitivity =
      match_case_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return !selected.isEmpty() &&
         selected.compare(find_->text(), sensitivity) == 0;
}

// With no match selected, the first call only finds one and the second replaces it. The result is
// that of FindNext, so it is false after a replacement that leaves no match.
bool FindBar::ReplaceOne() {
  if (find_->text().isEmpty()) return false;
  if (SelectionMatches()) {
    QTextCursor cursor = editor_->textCursor();
    cursor.insertText(replace_->text());
    editor_->setTextCursor(cursor);
  }
  return FindNext();
}

int FindBar::ReplaceAll() {
  QString text = find_->text();
  if (text.isEmpty()) return 0;
  QTextDocument::FindFlags flags;
  if (match_case_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  QTextDocument* document = editor_->document();
  QTextCursor edit(document);
  // Groups the edits made through `found` as well, because the block belongs to the document and
  // not to one cursor.
  edit.beginEditBlock();
  int count = 0;
  QTextCursor found = document->find(text, QTextCursor(document), flags);
  while (!found.isNull()) {
    found.insertText(replace_->text());
    ++count;
    // `found` now stands behind the inserted text and this search does not wrap, so the loop ends
    // even when the replacement contains the search text: "a" to "aa" in "a a" gives "aa aa" and a
    // count of 2.
    found = document->find(text, found, flags);
  }
  edit.endEditBlock();
  MarkFound(count > 0);
  emit Message(count == 0 ? "Not found: " + text
                          : QString("%1 replaced").arg(count));
  return count;
}

void FindBar::MarkFound(bool found) {
  find_->setStyleSheet(found ? QString()
                             : QStringLiteral("QLineEdit { color: #d32f2f; }"));
}

}  // namespace brisquel
