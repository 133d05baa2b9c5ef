// The Open and Save As dialogs of QtDialogs.
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QRegularExpression>

#include "host/answer_queue.h"
#include "host/qt/qt_dialogs.h"

namespace brisquel {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void AddReadOnlyBox(QFileDialog* dialog) {
  auto* layout = qobject_cast<QGridLayout*>(dialog->layout());
  if (layout == nullptr) return;
  auto* box = new QCheckBox("&Read only", dialog);
  box->setObjectName("readOnly");
  layout->addWidget(box, layout->rowCount(), 0, 1, layout->columnCount());
}

}  // namespace

QString QtNameFilter(const std::string& description,
                     const std::string& patterns) {
  // The dialog reads the patterns from the last bracketed group, so the
  // description's own "(*.BSQ)" gives way to the real ones.
  QString text = ToQString(description).trimmed();
  static const QRegularExpression kTrailingGroup(R"(\s*\([^()]*\)$)");
  text.remove(kTrailingGroup);
  QStringList list;
  for (const QString& pattern : ToQString(patterns).split(';')) {
    if (!pattern.trimmed().isEmpty()) list << pattern.trimmed();
  }
  if (list.isEmpty()) list << "*";
  return (text.isEmpty() ? QString() : text + " ") + "(" + list.join(' ') + ")";
}

QStringList QtNameFilters(
    const std::vector<std::pair<std::string, std::string>>& filters) {
  QStringList list;
  for (const auto& [description, patterns] : filters) {
    list << QtNameFilter(description, patterns);
  }
  return list;
}

bool QtDialogs::FileDialog(const FileDialogRequest& request,
                           std::string* path) {
  if (Answered()) return answered_->FileDialog(request, path);
  QFileDialog dialog(QApplication::activeWindow(), ToQString(request.title));
  dialog.setObjectName("FileDialog");
  // The widget dialog, so that the patterns match without regard to case
  // and the read-only box can be added.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave
                                    : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                  : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   !request.overwrite_prompt);
  QStringList filters = QtNameFilters(request.filters);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.default_extension.empty()) {
    dialog.setDefaultSuffix(ToQString(request.default_extension));
  }
  if (request.read_only_box) AddReadOnlyBox(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  *path = files.front().toStdString();
  return true;
}

}  // namespace brisquel
