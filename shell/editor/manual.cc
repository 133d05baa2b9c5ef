#include "shell/editor/manual.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace brisquel {

QString ManualPath() {
  const QString candidates[] = {
      QCoreApplication::applicationDirPath() + "/../share/brisquel/manual.html",
      QStringLiteral(BRISQUEL_DATA_DIR "/manual.html"),
      QStringLiteral(BRISQUEL_SOURCE_RESOURCES "/manual.html"),
  };
  for (const QString& path : candidates) {
    QFileInfo info(path);
    if (info.isFile()) return info.canonicalFilePath();
  }
  return QString();
}

}  // namespace brisquel
