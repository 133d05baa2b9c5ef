/*
 * Turns the desktop's light or dark preference into an application palette and supplies the editor
 * colours for each case. The preference comes from Qt's style hints or, with Qt before 6.5, from
 * the settings portal over D-Bus, as one optional value: dark, light or no preference. Both the
 * first reading and later changes end in ColorSchemeFollower::Apply, which compares it with the
 * platform palette saved at construction. Apply then sets the palette and signals only when the
 * result switches between light and dark.
 */
#include "shell/editor/color_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

namespace brisquel {
namespace {

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalSettings[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
// A portal that is not there must not hold up the start.
constexpr int kPortalTimeoutMs = 300;

// Read answers a variant, which older portals wrap once more.
std::optional<uint> UnwrapUint(QVariant value) {
  // At most two wrappers are taken off. A plain 1 is read in the first pass and a doubly wrapped 1
  // in the third; anything deeper, or a value that is no number, yields nothing.
  for (int depth = 0; depth < 3; ++depth) {
    // The exact type is compared as well, so that a value merely convertible to QDBusVariant is
    // not unwrapped.
    if (value.canConvert<QDBusVariant>() &&
        value.metaType() == QMetaType::fromType<QDBusVariant>()) {
      value = value.value<QDBusVariant>().variant();
      continue;
    }
    bool ok = false;
    uint number = value.toUInt(&ok);
    if (ok) return number;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// The initialisers must keep the order in which EditorColors declares its fields. A field left out
// still compiles but holds an invalid QColor, so a new one needs a value in both sets.
EditorColors ColorsFor(bool dark) {
  if (dark) {
    return EditorColors{
        .command = QColor(0x6c, 0xb6, 0xff),
        .keyword = QColor(0xd2, 0xa8, 0xff),
        .variable = QColor(0x56, 0xd4, 0xdd),
        .string = QColor(0xf0, 0xa4, 0x5d),
        .number = QColor(0xff, 0x7b, 0x9c),
        .label = QColor(0xe3, 0xc3, 0x5a),
        .comment = QColor(0x8b, 0x94, 0x9e),
        .problem = QColor(0xff, 0x6b, 0x6b),
        .current_line = QColor(0x2a, 0x2d, 0x33),
        .gutter_background = QColor(0x25, 0x27, 0x2b),
        .gutter_text = QColor(0x6e, 0x76, 0x81),
        .gutter_current_text = QColor(0xe6, 0xed, 0xf3),
        .error_mark = QColor(0xff, 0x5f, 0x56),
        .error_line = QColor(0x4a, 0x23, 0x26),
        .match = QColor(0x5a, 0x4b, 0x1b),
    };
  }
  return EditorColors{
      .command = QColor(0x0b, 0x4f, 0xa8),
      .keyword = QColor(0x7a, 0x3e, 0x9d),
      .variable = QColor(0x00, 0x73, 0x73),
      .string = QColor(0xa8, 0x54, 0x00),
      .number = QColor(0xc2, 0x18, 0x5b),
      .label = QColor(0x8a, 0x5a, 0x00),
      .comment = QColor(0x6a, 0x73, 0x7d),
      .problem = QColor(0xd3, 0x2f, 0x2f),
      .current_line = QColor(0xee, 0xf4, 0xff),
      .gutter_background = QColor(0xf3, 0xf3, 0xf3),
      .gutter_text = QColor(0x9a, 0x9a, 0x9a),
      .gutter_current_text = QColor(0x33, 0x33, 0x33),
      .error_mark = QColor(0xd3, 0x2f, 0x2f),
      .error_line = QColor(0xfd, 0xe7, 0xe7),
      .match = QColor(0xff, 0xe5, 0x8f),
  };
}

// Compares the two lightness values instead of using a fixed threshold. The dark palette below has
// about 46 for the window and 230 for its text, so it counts as dark; equal values count as light.
bool IsDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}

// Window has to stay darker than WindowText here, because Apply runs the finished palette through
// IsDark to learn which mode is in force.
QPalette DarkPalette() {
  const QColor window(0x2b, 0x2d, 0x31);
  const QColor base(0x1e, 0x1f, 0x22);
  const QColor text(0xe6, 0xe6, 0xe6);
  const QColor disabled(0x80, 0x80, 0x80);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3d, 0x42));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, QColor(0x45, 0x48, 0x4d));
  palette.setColor(QPalette::Midlight, QColor(0x38, 0x3a, 0x3f));
  palette.setColor(QPalette::Mid, QColor(0x24, 0x25, 0x28));
  palette.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1b));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xc7));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(0x6c, 0xb6, 0xff));
  palette.setColor(QPalette::LinkVisited, QColor(0xd2, 0xa8, 0xff));
  // setColor without a group writes all groups, so the disabled greys have to come after the
  // general colours or they would be overwritten.
  for (QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  return palette;
}

std::optional<bool> PrefersDarkFromPortalValue(uint value) {
  if (value == 1) return true;
  if (value == 2) return false;
  return std::nullopt;
}

std::optional<bool> PortalPrefersDark(const QDBusConnection& bus) {
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, kPortalSettings, "Read");
  call << QString(kAppearance) << QString(kColorScheme);
  // Blocks the caller for at most the timeout. A timeout or a portal error comes back as an error
  // message, which the type test below turns into no preference; the test for empty arguments
  // protects front().
  QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage ||
      reply.arguments().isEmpty()) {
    return std::nullopt;
  }
  std::optional<uint> value = UnwrapUint(reply.arguments().front());
  if (!value) return std::nullopt;
  return PrefersDarkFromPortalValue(*value);
}

// The platform palette is saved before the first Apply can replace it, since it is both the
// yardstick and what Apply later restores.
ColorSchemeFollower::ColorSchemeFollower(QObject* parent)
    : QObject(parent), platform_palette_(QApplication::palette()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  auto from_hints = []() -> std::optional<bool> {
    switch (QGuiApplication::styleHints()->colorScheme()) {
      case Qt::ColorScheme::Dark: return true;
      case Qt::ColorScheme::Light: return false;
      default: return std::nullopt;
    }
  };
  // Connected before the first reading, so a change in between is not lost. The lambda takes
  // from_hints by copy because the local ends with the constructor, and `this` as context ends the
  // connection with the object.
  connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
          [this, from_hints] { Apply(from_hints()); });
  Apply(from_hints());
#else
  // Without a session bus of its own the desktop has no portal either; the
  // bus library would otherwise try to start one.
  bool session_bus =
      !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
      QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus");
  if (!session_bus) {
    Apply(std::nullopt);
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    // SLOT looks the method up by its text, so the types listed must match the declaration of
    // PortalSettingChanged; a mismatch shows only at run time.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, "SettingChanged",
                this,
                SLOT(PortalSettingChanged(QString, QString, QDBusVariant)));
  }
  Apply(PortalPrefersDark(bus));
#endif
}

// Take a light platform palette. A dark preference installs the dark palette; no preference
// afterwards finds that palette in force and restores the platform's. With no preference and a
// light palette in force, nothing is set. If the platform palette is itself dark, a dark
// preference keeps it instead of using DarkPalette.
void ColorSchemeFollower::Apply(std::optional<bool> prefers_dark) {
  bool was_dark = dark_;
  if (prefers_dark.value_or(false) && !IsDark(platform_palette_)) {
    if (QStyle* fusion = QStyleFactory::create("Fusion")) {
      // The application takes ownership of the style. The palette is set after it because a change
      // of style can reset the palette.
      QApplication::setStyle(fusion);
    }
    QApplication::setPalette(DarkPalette());
  } else if (prefers_dark.has_value() || IsDark(QApplication::palette())) {
    QApplication::setPalette(platform_palette_);
  }
  // Read back from the palette in force rather than taken from the preference, so a dark platform
  // palette counts as dark whatever the desktop prefers.
  dark_ = IsDark(QApplication::palette());
  // The constructor's own Apply can emit this before anyone is able to connect, so a new listener
  // has to read dark() once first.
  if (dark_ != was_dark) emit Changed(dark_);
}

void ColorSchemeFollower::PortalSettingChanged(const QString& name_space,
                                               const QString& key,
                                               const QDBusVariant& value) {
  // The portal sends this signal for every setting, so the others are dropped here.
  if (name_space != kAppearance || key != kColorScheme) return;
  std::optional<uint> number = UnwrapUint(value.variant());
  // A value that is no number counts as no preference, which leaves the choice to the platform
  // palette.
  Apply(number ? PrefersDarkFromPortalValue(*number) : std::nullopt);
}

}  // namespace brisquel
