// The Open and Save As dialogs of QtDialogs.
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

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

void SetFilters(const FileDialogRequest& request, QFileDialog* dialog) {
  // Linux names are case-sensitive; "*.BSQ" must still find "lower.bsq".
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  QStringList filters = QtNameFilters(request.filters);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  // A file of another type is left out, not merely greyed.
  if (auto* model = dialog->findChild<QFileSystemModel*>()) {
    model->setNameFilterDisables(false);
  }
}

// The dialog's own size leaves the name column a few letters wide beside
// Size, Type and Date Modified, and cuts the dates; here each column gets
// room for what it shows, and the dialog room for them and its places list.
// On a small screen the places list, then the name column give way.
void SizeForColumns(QFileDialog* dialog) {
  dialog->setViewMode(QFileDialog::Detail);
  auto* view = dialog->findChild<QTreeView*>("treeView");
  if (view == nullptr) return;
  QFontMetrics metrics(view->font());
  const int letter = metrics.horizontalAdvance('n');
  const int pad = 3 * metrics.averageCharWidth() + 12;
  QString date = QLocale().toString(
      QDateTime(QDate(2024, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
  int widths[] = {
      34 * letter,
      metrics.horizontalAdvance("1023.9 KiB") + pad,
      metrics.horizontalAdvance("bsq File") + pad,
      metrics.horizontalAdvance(date) + pad,
  };
  // Besides the lists: their frames and the scroll bar, the splitter's
  // handle and the dialog's margins.
  const int slack = view->verticalScrollBar()->sizeHint().width() +
                    12 * metrics.averageCharWidth() + 48;
  const int fixed = widths[1] + widths[2] + widths[3] + slack;
  // The places list shows directory names beside their icons.
  int side = 18 * letter + 2 * metrics.height();
  QScreen* screen = dialog->screen();
  int room = screen != nullptr ? screen->availableGeometry().width() * 9 / 10
                               : side + widths[0] + fixed;
  int excess = side + widths[0] + fixed - room;
  if (excess > 0) {
    int cut = std::min(excess, side - 8 * letter);
    side -= cut;
    excess -= cut;
  }
  if (excess > 0) widths[0] = std::max(widths[0] - excess, 16 * letter);

  QHeaderView* header = view->header();
  for (int i = 0; i < 4 && i < header->count(); ++i) {
    header->resizeSection(i, widths[i]);
  }
  int main = widths[0] + fixed;
  if (auto* splitter = dialog->findChild<QSplitter*>("splitter")) {
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({side, main});
  }
  int height = metrics.height() * 30;
  if (screen != nullptr) {
    height = std::min(height, screen->availableGeometry().height() * 9 / 10);
  }
  dialog->resize(
      QSize(side + main, height).expandedTo(dialog->minimumSizeHint()));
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
  for (const QString& part : ToQString(patterns).split(';')) {
    QString pattern = part.trimmed();
    if (pattern.isEmpty()) continue;
    // "*.*" means every file, also one without an extension.
    list << (pattern == "*.*" ? QString("*") : pattern);
  }
  if (list.isEmpty()) list << "*";
  list.removeDuplicates();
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

void ConfigureFileDialog(const FileDialogRequest& request,
                         QFileDialog* dialog) {
  dialog->setObjectName("FileDialog");
  dialog->setWindowTitle(ToQString(request.title));
  // The widget dialog, so that the patterns match without regard to case
  // and the read-only box can be added.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave
                                     : QFileDialog::AcceptOpen);
  dialog->setFileMode(request.save ? QFileDialog::AnyFile
                                   : QFileDialog::ExistingFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite,
                    !request.overwrite_prompt);
  SetFilters(request, dialog);
  if (!request.default_extension.empty()) {
    dialog->setDefaultSuffix(ToQString(request.default_extension));
  }
  // Left alone, the dialog would reopen wherever the previous one was left,
  // not in the directory a script has just changed to.
  QString current = QDir::currentPath();
  if (!current.isEmpty()) dialog->setDirectory(current);
  if (request.read_only_box) AddReadOnlyBox(dialog);
  SizeForColumns(dialog);
}

bool QtDialogs::FileDialog(const FileDialogRequest& request,
                           std::string* path) {
  if (Answered()) return answered_->FileDialog(request, path);
  QFileDialog dialog(QApplication::activeWindow());
  ConfigureFileDialog(request, &dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return false;
  *path = files.front().toStdString();
  return true;
}

}  // namespace brisquel
