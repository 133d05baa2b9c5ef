// Light or dark: the preference read from the settings portal (a fake one
// on a private bus), and the palette that follows it.
#include "shell/editor/color_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>

#include "shell/editor/script_editor.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_test_registry.h"

namespace brisquel {
namespace {

// Answers Read("org.freedesktop.appearance", "color-scheme") as the portal
// does, the value wrapped once more as older portals wrap it.
class FakePortal final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  explicit FakePortal(uint value) : value_(value) {}

 public slots:
  QDBusVariant Read(const QString& name_space, const QString& key) {
    if (name_space != "org.freedesktop.appearance" || key != "color-scheme") {
      return QDBusVariant(QVariant(QString()));
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value_)));
  }

 private:
  uint value_;
};

// A bus daemon of the test's own, stopped at the end.
class PrivateBus {
 public:
  PrivateBus() {
    QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    process_.start(daemon, {"--session", "--nofork", "--print-address"});
    if (!process_.waitForStarted(5000)) return;
    for (int i = 0; i < 50 && address_.isEmpty(); ++i) {
      process_.waitForReadyRead(100);
      address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
  }
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus("colour-test");
    process_.kill();
    process_.waitForFinished();
  }
  QString address() const { return address_; }

 private:
  QProcess process_;
  QString address_;
};

class ColorSchemeTest : public QObject {
  Q_OBJECT

 private slots:
  void PortalPreferenceIsRead_data() {
    QTest::addColumn<int>("value");  // -1: no portal on the bus
    QTest::addColumn<int>("dark");   // -1: no preference
    QTest::newRow("prefers dark") << 1 << 1;
    QTest::newRow("prefers light") << 2 << 0;
    QTest::newRow("no preference") << 0 << -1;
    QTest::newRow("no portal") << -1 << -1;
  }
  void PortalPreferenceIsRead() {
    QFETCH(int, value);
    QFETCH(int, dark);
    PrivateBus bus;
    if (bus.address().isEmpty()) QSKIP("dbus-daemon is not installed");
    QDBusConnection connection =
        QDBusConnection::connectToBus(bus.address(), "colour-test");
    QVERIFY(connection.isConnected());
    FakePortal portal(value < 0 ? 0 : uint(value));
    if (value >= 0) {
      QVERIFY(connection.registerService("org.freedesktop.portal.Desktop"));
      QVERIFY(connection.registerObject("/org/freedesktop/portal/desktop",
                                        &portal,
                                        QDBusConnection::ExportAllSlots));
    }
    std::optional<bool> prefers = PortalPrefersDark(connection);
    QCOMPARE(prefers.has_value(), dark >= 0);
    if (prefers) QCOMPARE(*prefers, dark == 1);
  }

  void ADarkPreferenceDarkensTheEditor() {
    QString style = QApplication::style()->name();
    QPalette before = QApplication::palette();
    testing::EditorFixture f;
    f.window.ReplaceText("Beep 1", "T.BSQ", "/t");
    ScriptEditor& editor = *f.window.Editor();
    ColorSchemeFollower follower;
    follower.Apply(true);
    QVERIFY(follower.dark());
    QVERIFY(IsDark(QApplication::palette()));
    // Widgets take the application's palette as its change event arrives.
    QTRY_COMPARE(editor.colors().comment, ColorsFor(true).comment);
    // Colouring anew is no change of the script.
    QVERIFY(!f.window.Modified());
    follower.Apply(false);
    QVERIFY(!follower.dark());
    QTRY_COMPARE(editor.colors().comment, ColorsFor(false).comment);
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             before.color(QPalette::Window));
    QApplication::setStyle(style);
  }
};

testing::RegisterEditorTest<ColorSchemeTest> registered;

}  // namespace
}  // namespace brisquel

#include "color_scheme_test.moc"
