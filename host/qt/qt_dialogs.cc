/*
 * Shows message, input and list dialogs as modal Qt windows and turns their outcome into the
 * caller's types. Each entry point first asks Answered() and, while answers remain, passes the
 * whole request to the other service, so no window opens. Otherwise it builds the dialog on the
 * stack, runs it with exec() and reads the result before the dialog is destroyed.
 */
#include "host/qt/qt_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "host/answer_queue.h"
#include "host/qt/dialog_geometry.h"
#include "host/qt/text_dialogs.h"

namespace brisquel {
namespace {

QString ToQString(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::StandardButton StandardButtonOf(DialogButton button) {
  switch (button) {
    case DialogButton::kOk: return QMessageBox::Ok;
    case DialogButton::kCancel: return QMessageBox::Cancel;
    case DialogButton::kAbort: return QMessageBox::Abort;
    case DialogButton::kRetry: return QMessageBox::Retry;
    case DialogButton::kIgnore: return QMessageBox::Ignore;
    case DialogButton::kYes: return QMessageBox::Yes;
    case DialogButton::kNo: return QMessageBox::No;
    case DialogButton::kFailed: break;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(uint16_t style) {
  switch (style & mb::kIconMask) {
    case mb::kIconStop: return QMessageBox::Critical;
    case mb::kIconQuestion: return QMessageBox::Question;
    case mb::kIconExclamation: return QMessageBox::Warning;
    case mb::kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The owner: whatever window is active, so the box comes up over it.
QWidget* Owner() {
  // Null when none of the application's windows is active; the dialog then opens without a parent.
  return QApplication::activeWindow();
}

}  // namespace

bool QtDialogs::Answered() const {
  // Checked anew for each dialog, so the switch to real windows comes between two dialogs, as soon
  // as the queue is empty.
  return answers_ != nullptr && answered_ != nullptr && !answers_->Empty();
}

DialogButton QtDialogs::MessageBox(const MessageBoxRequest& request) {
  if (Answered()) return answered_->MessageBox(request);
  const std::string_view text = request.text;
  const std::string_view caption = request.caption;
  const uint16_t style = request.style;
  std::vector<DialogButton> buttons = ButtonsOf(style);
  // The box starts without buttons; they are added one by one below so that each can be paired
  // with its DialogButton.
  QMessageBox box(IconOf(style), ToQString(caption), ToQString(text),
                  QMessageBox::NoButton, Owner());
  box.setObjectName("MessageBox");
  // A short text gives a narrow box, whose title bar the window manager
  // would then cut ("B… k"): the box is kept wide enough for its caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // An empty row across all columns, as wide as the caption needs and of no height, sets the
    // least width of the grid. The layout takes ownership of the spacer.
    grid->addItem(new QSpacerItem(CaptionRoom(box.windowTitle(), box.font()), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  // Runs parallel to `buttons`: shown[i] is the widget for buttons[i]. The default, the Escape
  // button and the answer all rely on this shared index.
  std::vector<QAbstractButton*> shown;
  for (DialogButton button : buttons) {
    shown.push_back(box.addButton(StandardButtonOf(button)));
  }
  // The masked bits shifted down give a zero-based index: 0x100 gives 1, the second button. An
  // index past the last button, such as 2 in a box of two, falls back to the first.
  size_t default_index = (style & mb::kDefButtonMask) >> 8;
  if (default_index >= shown.size()) default_index = 0;
  box.setDefaultButton(static_cast<QPushButton*>(shown[default_index]));
  // Escape answers Cancel where there is one, and OK on a lone OK.
  auto cancel =
      std::find(buttons.begin(), buttons.end(), DialogButton::kCancel);
  if (cancel != buttons.end()) {
    box.setEscapeButton(shown[cancel - buttons.begin()]);
  } else if (buttons.size() == 1) {
    box.setEscapeButton(shown[0]);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == clicked) return buttons[i];
  }
  // Closed without a button (only possible where Escape has no button):
  // taken as the box's last button, as closing the window would.
  return cancel != buttons.end() ? DialogButton::kCancel : buttons.back();
}

bool QtDialogs::InputBox(std::string_view prompt, std::string_view caption,
                         std::string* text) {
  if (Answered()) return answered_->InputBox(prompt, caption, text);
  InputDialog dialog(ToQString(prompt), ToQString(caption), ToQString(*text),
                     Owner());
  // `text` carries the initial entry in and the answer out; anything but acceptance empties it, so
  // the initial text does not survive a cancel.
  if (dialog.exec() != QDialog::Accepted) {
    text->clear();
    return false;
  }
  *text = dialog.Text().toStdString();
  return true;
}

bool QtDialogs::ListBox(std::string_view prompt, std::string_view caption,
                        const std::vector<std::string>& entries, bool multiple,
                        std::vector<int>* chosen) {
  if (Answered()) {
    return answered_->ListBox(prompt, caption, entries, multiple, chosen);
  }
  QStringList list;
  for (const std::string& entry : entries) list << ToQString(entry);
  ListDialog dialog(ToQString(prompt), ToQString(caption), list, multiple,
                    Owner());
  // Cleared before the dialog runs, so a cancel leaves no rows behind. Accepting with nothing
  // selected still returns true, with `chosen` empty.
  chosen->clear();
  if (dialog.exec() != QDialog::Accepted) return false;
  *chosen = dialog.Chosen();
  return true;
}

}  // namespace brisquel
