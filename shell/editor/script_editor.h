// The script editor: a plain text editor without line wrap (each line is one
// script line) with line numbers in a gutter, the current line highlighted,
// the script coloured as the interpreter reads it, the partner of a For,
// Next or Goto shown and reachable with one key, completion of commands and
// keywords, their syntax on hover, indenting with spaces, and marks on the
// lines where the last run failed.
#ifndef BRISQUEL_SHELL_EDITOR_SCRIPT_EDITOR_H_
#define BRISQUEL_SHELL_EDITOR_SCRIPT_EDITOR_H_

#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <map>
#include <vector>

#include "shell/editor/color_scheme.h"

class QCompleter;
class QStandardItemModel;

namespace brisquel {

class ScriptHighlighter;

class ScriptEditor final : public QPlainTextEdit {
  Q_OBJECT

 public:
  // Spaces per indent step; the language reads spaces, never tabs.
  static constexpr int kIndent = 2;

  explicit ScriptEditor(QWidget* parent = nullptr);
  ~ScriptEditor() override;

  ScriptHighlighter& highlighter() const { return *highlighter_; }
  const EditorColors& colors() const { return colors_; }

  // Marks line `line` (0-based) as failed with `message`; the mark stays
  // with the line's text while it is edited, until it is cleared.
  void SetErrorMark(int line, const QString& message);
  void ClearErrorMarks();
  std::vector<int> ErrorMarkLines() const;
  QString ErrorMarkAt(int line) const;

  // Key sequences that the window's actions own: the text widget leaves
  // them to the actions instead of handling them itself.
  void SetWindowShortcuts(const QList<QKeySequence>& keys) {
    window_shortcuts_ = keys;
  }

  // Tab and Shift+Tab: the selected lines, or spaces up to the next step.
  void Indent();
  void Unindent();

  // Opens the completion list for the word before the caret: commands where
  // a command begins, keywords elsewhere. `forced` opens it also for fewer
  // letters (Ctrl+Space). Returns the words offered.
  QStringList ShowCompletions(bool forced);
  QCompleter* completer() const { return completer_; }

  // The line that the caret's line leads to (the label of its Goto, the
  // Next of its For, the For of its Next), or -1.
  int PartnerLine(int line) const;
  // Puts the caret on the partner line; false when there is none.
  bool JumpToPartner();

  // What hovering at `pos` (viewport coordinates) tells: a command's
  // syntax and what it does, a keyword's form, a problem, an error mark.
  QString ToolTipAt(const QPoint& pos) const;

  QWidget* gutter() const;
  int GutterWidth() const;

 signals:
  void ErrorMarksChanged();

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  class Gutter;
  friend class Gutter;

  void PaintGutter(QPaintEvent* event);
  QString GutterToolTip(int y) const;
  void UpdateGutterWidth();
  void UpdateGutter(const QRect& rect, int dy);
  void UpdateExtraSelections();
  void UpdateColors();
  void InsertCompletion(const QModelIndex& index);
  void UpdateCompletions();
  // The letters before the caret and where they begin.
  QString WordBeforeCaret(int* start) const;
  const std::map<int, int>& Loops() const;
  void InsertLineBreak();
  void IndentLines(int first, int last, bool indent);

  Gutter* gutter_;
  ScriptHighlighter* highlighter_;
  EditorColors colors_;
  QCompleter* completer_;
  QStandardItemModel* command_model_;
  QStandardItemModel* keyword_model_;
  int completion_start_ = -1;
  QList<QKeySequence> window_shortcuts_;
  mutable std::map<int, int> loops_;
  mutable int loops_revision_ = -1;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_SCRIPT_EDITOR_H_
