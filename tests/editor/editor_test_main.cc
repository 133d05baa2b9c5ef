// Runs every Qt test class of the editor in one application. HOME and the
// configuration directory point at a scratch directory, so nothing of the
// user's is read or written.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "tests/editor/editor_test_registry.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  QApplication app(argc, argv);
  int failures = 0;
  for (const auto& make : brisquel::testing::EditorTestClasses()) {
    std::unique_ptr<QObject> test = make();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
