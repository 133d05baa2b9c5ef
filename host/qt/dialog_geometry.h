// Laying out the program's dialogs as their templates give them: sizes in
// dialog units of the dialog's font, and centred on the screen.
#ifndef BRISQUEL_HOST_QT_DIALOG_GEOMETRY_H_
#define BRISQUEL_HOST_QT_DIALOG_GEOMETRY_H_

#include <QRect>
#include <QSize>

class QFont;
class QString;
class QWidget;

namespace brisquel {

// A horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
QSize DialogUnitsToPixels(const QFont& font, int x_units, int y_units);
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width,
                          int height);

// Moves the window so that its frame lies in the middle of its screen:
// x = (screen width - w) / 2, y = (screen height - h) / 2.
void CentreOnScreen(QWidget* window);

// How wide a window must be for the window manager to show `caption` whole
// in its title bar: the caption in a bold title font, with room for the
// window menu and the title buttons beside it. At most the screen's width.
int CaptionRoom(const QString& caption, const QFont& font);

}  // namespace brisquel

#endif  // BRISQUEL_HOST_QT_DIALOG_GEOMETRY_H_
