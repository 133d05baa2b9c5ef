/*
 * Finds the manual on disk, tests whether the desktop can open web pages, and shows a page in a
 * window with a find field. The functions share no state, and the window takes whatever URL it is
 * given. The path search and the browser test run afresh at each call.
 */
#include "shell/editor/manual.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/editor/pictures.h"

namespace brisquel {

QString ManualPath() {
  const QString candidates[] = {
      QCoreApplication::applicationDirPath() + "/../share/brisquel/manual.html",
      InstalledManualPath(),
      QStringLiteral(BRISQUEL_SOURCE_RESOURCES "/manual.html"),
  };
  for (const QString& path : candidates) {
    // The first regular file wins; a directory or a dangling link is passed over. The canonical
    // path also drops the ".." of the first candidate.
    QFileInfo info(path);
    if (info.isFile()) return info.canonicalFilePath();
  }
  return QString();
}

QString InstalledManualPath() {
  return QStringLiteral(BRISQUEL_DATA_DIR "/manual.html");
}

bool BrowserAvailable() {
  if (QStandardPaths::findExecutable("xdg-open").isEmpty()) return false;
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
  QString query = QStandardPaths::findExecutable("xdg-mime");
  if (query.isEmpty()) return false;
  QProcess process;
  process.start(query, {"query", "default", "text/html"});
  // A tool that cannot start, or runs past three seconds, counts as no browser. After kill() the
  // second wait lets the process end before the QProcess is destroyed.
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  return process.exitCode() == 0 &&
         !process.readAllStandardOutput().trimmed().isEmpty();
}

ManualWindow::ManualWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName("ManualWindow");
  setWindowTitle("Brisquel Manual");
  setWindowIcon(ProgramIcon());
  browser_->setOpenExternalLinks(true);
  // Ctrl+F and Enter find the next place, as in a browser; Alt+Left goes
  // back.
  auto* find = new QLineEdit(this);
  find->setObjectName("FindInManual");
  find->setPlaceholderText("Find in the manual (Ctrl+F)");
  find->setClearButtonEnabled(true);
  connect(find, &QLineEdit::returnPressed, this, [this, find] {
    // The search runs on from the caret; a miss wraps once to the top, so a second miss leaves the
    // caret at the start.
    if (!browser_->find(find->text())) {
      browser_->moveCursor(QTextCursor::Start);
      browser_->find(find->text());
    }
  });
  auto* shortcut = new QShortcut(QKeySequence::Find, this);
  connect(shortcut, &QShortcut::activated, find, [find] {
    find->setFocus();
    find->selectAll();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(find);
  layout->addWidget(browser_);
  resize(760, 620);
}

void ManualWindow::Show(const QUrl& url) {
  browser_->setSource(url);
  show();
  raise();
  activateWindow();
}

}  // namespace brisquel
