/*
 * Builds the box as one column of centred lines, the icon and the button, and paints the logo by
 * hand into a strip kept free at the bottom. The constructor reserves that strip through the
 * layout, and paintEvent works out the same strip from the current size, so both must go on using
 * the same height and gap. Each show centres the box again.
 */
#include "shell/editor/about_box.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "host/qt/dialog_geometry.h"
#include "shell/editor/pictures.h"

namespace brisquel {
namespace {

constexpr int kLogoBottomGap = 6;
constexpr int kIconSize = 32;

// Dialog units of the box: 140 wide, 162 high (taller screens) or 164.
constexpr int kWidthUnits = 140;

// The parent owns the label and deletes it, so callers keep no more than a plain pointer.
QLabel* CentredLine(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("HelpAboutBox");
  setWindowTitle("About Brisquel");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  layout->addWidget(CentredLine("Brisquel Version 1.25", this));
  layout->addWidget(CentredLine("For Windows 3.XX", this));
  layout->addWidget(CentredLine("Batch scripts for the desktop", this));
  QLabel* date = CentredLine("Release Date 29-Dec-92", this);
  date->setProperty("controlId", 998);
  layout->addWidget(date);
  auto* icon = new QLabel(this);
  icon->setObjectName("ProgramIcon");
  // The size is in logical pixels: at a device ratio of 2 a 64-pixel picture is asked for, which
  // keeps the icon sharp.
  icon->setPixmap(
      ProgramIcon().pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
  icon->setAlignment(Qt::AlignHCenter);
  layout->addWidget(icon);
  for (const char* line :
       {"Free software: copy it and pass it on,", "with its manual, unchanged.",
        "Runs on Linux, with or without", "a display."}) {
    layout->addWidget(CentredLine(line, this));
  }
  auto* ok = new QPushButton("OK!", this);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Empty space for the logo. Child widgets are painted over their parent, so without it the
  // button could cover the picture.
  layout->addSpacing(kLogoHeight + kLogoBottomGap);
  // Escape and the title bar's Close end it like OK.
  connect(this, &QDialog::rejected, this, [this] { setResult(Accepted); });
  QSize units = DialogUnitsToPixels(font(), kWidthUnits, 0);
  // The logo's width plus 20 leaves at least 10 pixels on either side, even where a small font
  // makes 140 units narrower than that. The height is left to the layout.
  setMinimumWidth(std::max(units.width(), kLogoWidth + 20));
  ok->setFocus();
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Done at show time because the layout has given the box its size by then.
  CentreOnScreen(this);
}

void AboutBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // Drawn from the vector picture at the screen's own scale.
  PaintCompanyLogo(painter, QRectF(width() / 2 - kLogoWidth / 2,
                                   height() - kLogoHeight - kLogoBottomGap,
                                   kLogoWidth, kLogoHeight));
}

}  // namespace brisquel
