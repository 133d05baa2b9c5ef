// Find and Replace in a bar below the script: the text to look for, what to
// put instead, Match case, and the buttons. Searching wraps around the end.
#ifndef BRISQUEL_SHELL_EDITOR_FIND_BAR_H_
#define BRISQUEL_SHELL_EDITOR_FIND_BAR_H_

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brisquel {

class FindBar final : public QWidget {
  Q_OBJECT

 public:
  FindBar(QPlainTextEdit* editor, QWidget* parent = nullptr);

  // Shows the bar with the find field focused, filled with the selection
  // when it is one line; `replace` also shows the replace row.
  void Open(bool replace);
  void Close();

  // False (and the field marked) when the text occurs nowhere.
  bool FindNext();
  bool FindPrevious();
  // Replaces the selection when it is a match, then finds the next one.
  bool ReplaceOne();
  // Every match, as one step of Undo; returns how many.
  int ReplaceAll();

  QLineEdit* FindField() const { return find_; }
  QLineEdit* ReplaceField() const { return replace_; }
  QCheckBox* MatchCase() const { return match_case_; }

 signals:
  // What the bar has to say ("Not found", "3 replaced").
  void Message(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Find(bool backward);
  bool SelectionMatches() const;
  void MarkFound(bool found);

  QPlainTextEdit* editor_;
  QLineEdit* find_;
  QLineEdit* replace_;
  QCheckBox* match_case_;
  QLabel* replace_label_;
  QPushButton* replace_button_;
  QPushButton* replace_all_button_;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_FIND_BAR_H_
