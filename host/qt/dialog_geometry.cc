/*
 * Converts dialog units to pixels and derives a window's position and caption width from font and
 * screen measurements. Both conversions rest on base units measured from the font passed in, so
 * controls laid out with one font keep their proportions. Nothing is kept between calls, and a
 * missing screen is tolerated.
 */
#include "host/qt/dialog_geometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brisquel {
namespace {

QSize BaseUnits(const QFont& font) {
  QFontMetrics metrics(font);
  const QString letters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The advance of the 52 letters divided by 26 is twice the average width; adding 1 before
  // halving rounds to the nearest pixel. An advance of 390 gives 15, then 16 / 2 = 8.
  int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  return QSize(std::max(average, 1), std::max(metrics.height(), 1));
}

}  // namespace

QSize DialogUnitsToPixels(const QFont& font, int x_units, int y_units) {
  QSize base = BaseUnits(font);
  // Multiplying first keeps the fraction until the end: 5 units at a base width of 7 give 35 / 4 =
  // 8.
  return QSize(x_units * base.width() / 4, y_units * base.height() / 8);
}

QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width,
                          int height) {
  QSize origin = DialogUnitsToPixels(font, x, y);
  QSize size = DialogUnitsToPixels(font, width, height);
  return QRect(origin.width(), origin.height(), size.width(), size.height());
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect area = screen->geometry();
  QRect frame = window->frameGeometry();
  window->move(area.x() + (area.width() - frame.width()) / 2,
               area.y() + (area.height() - frame.height()) / 2);
}

int CaptionRoom(const QString& caption, const QFont& font) {
  // Title bars mostly use a bold face a little larger than the dialog's.
  QFont title = font;
  title.setBold(true);
  // A font sized in pixels reports a point size of -1 and is left at its size.
  if (title.pointSizeF() > 0) title.setPointSizeF(title.pointSizeF() * 1.1);
  QFontMetrics metrics(title);
  // The window menu button on the left, minimise, maximise and close on
  // the right, and the frame.
  int buttons = 4 * (metrics.height() + 10);
  int room = metrics.horizontalAdvance(caption) + buttons + 24;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    room = std::min(room, screen->availableGeometry().width());
  }
  return room;
}

}  // namespace brisquel
