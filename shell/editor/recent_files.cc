/*
 * Keeps a short list of paths in memory and writes it whole to an INI file after a change. The
 * file is read once, on construction. With an empty store name both reading and writing are
 * skipped.
 */
#include "shell/editor/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace brisquel {
namespace {

constexpr char kKey[] = "RecentFiles/paths";

// The same file under another spelling of its path counts once.
QString Normalised(const QString& path) {
  QFileInfo info(path);
  QString canonical = info.canonicalFilePath();
  // A file that does not exist has no canonical path, so its absolute path stands in.
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

RecentFiles::RecentFiles(QString store) : store_(std::move(store)) {
  if (store_.isEmpty()) return;
  QSettings settings(store_, QSettings::IniFormat);
  for (const QString& path : settings.value(kKey).toStringList()) {
    if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < kMaximum) {
      paths_ << path;
    }
  }
}

void RecentFiles::Add(const QString& path) {
  QString normalised = Normalised(path);
  paths_.removeAll(normalised);
  paths_.prepend(normalised);
  while (paths_.size() > kMaximum) paths_.removeLast();
  Save();
}

void RecentFiles::Remove(const QString& path) {
  // Both spellings are tried: an entry stored while the file existed may differ from what
  // Normalised() gives once it is gone.
  if (paths_.removeAll(path) + paths_.removeAll(Normalised(path)) > 0) Save();
}

void RecentFiles::Clear() {
  paths_.clear();
  Save();
}

void RecentFiles::Save() const {
  if (store_.isEmpty()) return;
  QSettings settings(store_, QSettings::IniFormat);
  settings.setValue(kKey, paths_);
}

}  // namespace brisquel
