// Runs every Qt test class of the editor in one application. HOME and the
// configuration directory point at a scratch directory, so nothing of the
// user's is read or written. Test functions named on the command line run
// in the classes that have them; the other classes are left out.
#include <QApplication>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

#include "tests/editor/editor_test_registry.h"

namespace {

bool HasAnyOf(const QObject& test, const QStringList& functions) {
  const QMetaObject* meta = test.metaObject();
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    QString name = QString::fromLatin1(meta->method(i).name());
    for (const QString& function : functions) {
      if (function.section(':', 0, 0) == name) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  QApplication app(argc, argv);
  QStringList functions;
  for (int i = 1; i < argc; ++i) {
    // Options and the values that follow them are QTest's.
    if (argv[i][0] == '-') {
      if (i + 1 < argc && argv[i + 1][0] != '-' &&
          QByteArray(argv[i]).startsWith("-o")) {
        ++i;
      }
      continue;
    }
    functions << QString::fromLocal8Bit(argv[i]);
  }
  int failures = 0;
  for (const auto& make : brisquel::testing::EditorTestClasses()) {
    std::unique_ptr<QObject> test = make();
    if (!functions.isEmpty() && !HasAnyOf(*test, functions)) continue;
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
