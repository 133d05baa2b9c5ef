// The scripts opened or saved last, newest first, kept in the editor's own
// settings file so that the list outlives the program.
#ifndef BRISQUEL_SHELL_EDITOR_RECENT_FILES_H_
#define BRISQUEL_SHELL_EDITOR_RECENT_FILES_H_

#include <QString>
#include <QStringList>

namespace brisquel {

class RecentFiles {
 public:
  static constexpr int kMaximum = 8;

  // `store` is the settings file; empty keeps the list in memory only.
  explicit RecentFiles(QString store = QString());

  QStringList Paths() const { return paths_; }
  // Puts `path` first (once), dropping the oldest past the maximum.
  void Add(const QString& path);
  void Remove(const QString& path);
  void Clear();

 private:
  void Save() const;

  QString store_;
  QStringList paths_;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_RECENT_FILES_H_
