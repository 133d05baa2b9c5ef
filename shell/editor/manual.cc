#include "shell/editor/manual.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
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
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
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
