// Light or dark: the desktop's colour preference, the palette that follows
// it, and the editor's colours for each.
#ifndef BRISQUEL_SHELL_EDITOR_COLOR_SCHEME_H_
#define BRISQUEL_SHELL_EDITOR_COLOR_SCHEME_H_

#include <QColor>
#include <QObject>
#include <QPalette>
#include <optional>

class QDBusConnection;
class QDBusVariant;
class QString;

namespace brisquel {

struct EditorColors {
  QColor command;
  QColor keyword;
  QColor variable;
  QColor string;
  QColor number;
  QColor label;
  QColor comment;
  QColor problem;
  QColor current_line;
  QColor gutter_background;
  QColor gutter_text;
  QColor gutter_current_text;
  QColor error_mark;
  QColor error_line;
  QColor match;
};

EditorColors ColorsFor(bool dark);

// True when the palette draws light text on a dark window.
bool IsDark(const QPalette& palette);

QPalette DarkPalette();

// The freedesktop settings portal's "color-scheme": 1 prefers dark, 2
// prefers light, 0 (or anything else) says nothing.
std::optional<bool> PrefersDarkFromPortalValue(uint value);

// Asks the settings portal on `bus`; nothing when no portal answers within
// a short time or it has no preference.
std::optional<bool> PortalPrefersDark(const QDBusConnection& bus);

// Keeps the application's palette in step with the desktop's preference:
// a dark palette (on the Fusion style, which draws it faithfully) when the
// desktop prefers dark and the platform's own palette is light. Reads the
// preference from Qt's style hints where Qt knows it, else from the settings
// portal on the session bus, and follows later changes.
class ColorSchemeFollower final : public QObject {
  Q_OBJECT

 public:
  explicit ColorSchemeFollower(QObject* parent = nullptr);
  bool dark() const { return dark_; }
  // Applies `prefers_dark` (nothing: the platform palette decides).
  void Apply(std::optional<bool> prefers_dark);

 signals:
  void Changed(bool dark);

 private slots:
  void PortalSettingChanged(const QString& name_space, const QString& key,
                            const QDBusVariant& value);

 private:
  QPalette platform_palette_;
  bool dark_ = false;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_COLOR_SCHEME_H_
