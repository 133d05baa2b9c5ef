// The program's own dialogs: the input dialog "UserInputBox" and the list
// dialog "UserArrayBoxBox", laid out as their templates say.
#ifndef BRISQUEL_HOST_QT_TEXT_DIALOGS_H_
#define BRISQUEL_HOST_QT_TEXT_DIALOGS_H_

#include <QDialog>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace brisquel {

class InputDialog final : public QDialog {
 public:
  InputDialog(const QString& prompt, const QString& caption,
              const QString& text, QWidget* parent = nullptr);
  QString Text() const;
  QLineEdit* Field() const { return field_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* field_;
};

class ListDialog final : public QDialog {
 public:
  ListDialog(const QString& prompt, const QString& caption,
             const QStringList& entries, bool multiple,
             QWidget* parent = nullptr);
  // Rows chosen, ascending.
  std::vector<int> Chosen() const;
  QListWidget* List() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QListWidget* list_;
};

}  // namespace brisquel

#endif  // BRISQUEL_HOST_QT_TEXT_DIALOGS_H_
