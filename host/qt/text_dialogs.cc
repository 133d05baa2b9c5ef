/*
 * Builds the input and list dialogs from fixed positions in dialog units and hands back what was
 * entered or selected. Each constructor calls SetUp() first, then places the prompt, the entry or
 * list, and the buttons as children of the dialog, which owns them. OK and Cancel end the dialog
 * through accept() and reject(); the caller reads Text() or Chosen() afterwards.
 */
#include "host/qt/text_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "host/qt/dialog_geometry.h"

namespace brisquel {
namespace {

// The entry holds one character less than a text may.
constexpr int kMaxEntryChars = 254;

// Measures with the parent's font, not the widget's own, so all controls share the scale SetUp()
// used for the dialog. The widget must already have a parent.
void Place(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(
      DialogUnitsToPixels(widget->parentWidget()->font(), x, y, width, height));
}

void SetUp(QDialog* dialog, const char* name, const QString& caption, int width,
           int height) {
  dialog->setObjectName(name);
  dialog->setWindowTitle(caption);
  // Naming the flags one by one leaves out the minimise and maximise buttons, in keeping with the
  // fixed size below.
  dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // With base units of 8 by 16 pixels, 128 by 82 units become 128 * 8 / 4 = 256 by 82 * 16 / 8 =
  // 164 pixels.
  dialog->setFixedSize(DialogUnitsToPixels(dialog->font(), width, height));
}

void AddButtons(QDialog* dialog, int y, int ok_x, int cancel_x, int width) {
  auto* ok = new QPushButton("&OK", dialog);
  ok->setObjectName("ok");
  // Makes Enter press OK, also while the focus is in the entry field.
  ok->setDefault(true);
  Place(ok, ok_x, y, width, 14);
  auto* cancel = new QPushButton("Cancel", dialog);
  cancel->setObjectName("cancel");
  Place(cancel, cancel_x, y, width, 14);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

}  // namespace

InputDialog::InputDialog(const QString& prompt, const QString& caption,
                         const QString& text, QWidget* parent)
    : QDialog(parent) {
  SetUp(this, "UserInputBox", caption, 128, 82);
  auto* label = new QLabel(prompt, this);
  label->setObjectName("prompt");
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  Place(label, 4, 4, 120, 40);
  field_ = new QLineEdit(text, this);
  field_->setObjectName("entry");
  // Also cuts an initial text that is longer than the limit.
  field_->setMaxLength(kMaxEntryChars);
  Place(field_, 4, 48, 120, 12);
  AddButtons(this, 64, 24, 76, 28);
  field_->setFocus();
}

QString InputDialog::Text() const {
  return field_->text();
}

// Centring here instead of in the constructor places the dialog again each time it is shown.
void InputDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  field_->setFocus();
}

ListDialog::ListDialog(const QString& prompt, const QString& caption,
                       const QStringList& entries, bool multiple,
                       QWidget* parent)
    : QDialog(parent) {
  SetUp(this, "UserArrayBoxBox", caption, 164, 102);
  auto* label = new QLabel(prompt, this);
  label->setObjectName("prompt");
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  Place(label, 6, 4, 152, 26);
  list_ = new QListWidget(this);
  list_->setObjectName("list");
  // With MultiSelection a click toggles its row and leaves the others alone; with SingleSelection
  // a new choice replaces the old one.
  list_->setSelectionMode(multiple ? QAbstractItemView::MultiSelection
                                   : QAbstractItemView::SingleSelection);
  // The entries come sorted; the list keeps their order.
  list_->addItems(entries);
  Place(list_, 6, 32, 120, 40);
  AddButtons(this, 80, 20, 100, 40);
  list_->setFocus();
}

// Walking the rows from the top gives ascending order whatever order they were clicked in:
// clicking row 2, then row 0 gives {0, 2}. Empty when nothing is selected.
std::vector<int> ListDialog::Chosen() const {
  std::vector<int> rows;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected()) rows.push_back(row);
  }
  return rows;
}

void ListDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  list_->setFocus();
}

}  // namespace brisquel
