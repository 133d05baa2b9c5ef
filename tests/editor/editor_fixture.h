// An editor window over recording dialogs and a test machine on the
// built-in desktop, and a scratch directory for its files.
#ifndef BRISQUEL_TESTS_EDITOR_EDITOR_FIXTURE_H_
#define BRISQUEL_TESTS_EDITOR_EDITOR_FIXTURE_H_

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "shell/editor/editor_window.h"
#include "shell/editor/script_editor.h"
#include "tests/support/test_host.h"

namespace brisquel::testing {

struct EditorFixture {
  // Over the built-in desktop of `desktop_fixture` (host/sim/FIXTURE.md).
  explicit EditorFixture(std::string_view desktop_fixture = "{}")
      : test(desktop_fixture) {
    window.SetMachine(&machine);
    window.SetRecentFilesStore(settings.filePath("editor.ini"));
    window.show();
  }

  std::string Text() const {
    return window.Editor()->toPlainText().toStdString();
  }
  void Type(const QString& text) { window.Editor()->insertPlainText(text); }
  std::string Title() const { return window.windowTitle().toStdString(); }

  QString Path(const QString& name) const { return dir.filePath(name); }
  void WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }
  QByteArray ReadFile(const QString& name) const {
    QFile file(Path(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  // The next file dialog chooses `name` in the scratch directory.
  void Choose(const QString& name) {
    test.dialogs.texts.push_back(Path(name).toStdString());
  }
  // Every dialog shown so far as "caption: text" (a file dialog's text is
  // empty, an input dialog's is its prompt).
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : test.dialogs.shown) {
      texts.push_back(box.caption + ": " + box.text);
    }
    return texts;
  }

  QTemporaryDir dir;
  QTemporaryDir settings;  // the editor's own, apart from the scripts
  TestMachine test;
  EditorWindow window{test.dialogs};
  Machine machine{test.host, window, Commands()};
};

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_EDITOR_EDITOR_FIXTURE_H_
