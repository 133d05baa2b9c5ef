// The program icon and the logo, drawn from the vector pictures compiled in,
// so that both are sharp at any size and screen scale.
#ifndef BRISQUEL_SHELL_EDITOR_PICTURES_H_
#define BRISQUEL_SHELL_EDITOR_PICTURES_H_

#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace brisquel {

// Registers the resources compiled into the editor library; any number of
// calls.
void InitEditorResources();

// Rendered afresh at every size and scale it is asked for.
QIcon ProgramIcon();

// The logo's size in device-independent pixels.
inline constexpr int kLogoWidth = 160;
inline constexpr int kLogoHeight = 80;

// The logo drawn into `target` (in the painter's logical units).
void PaintCompanyLogo(QPainter& painter, const QRectF& target);
// The logo as a picture of 160 x 80 logical pixels at `scale`.
QPixmap CompanyLogo(qreal scale = 1.0);

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_PICTURES_H_
