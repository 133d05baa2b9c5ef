#include "shell/editor/about_box.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "host/qt/dialog_geometry.h"

// Outside any namespace, as the resource initialiser must be.
static void InitPictures() {
  Q_INIT_RESOURCE(brisquel);
}

namespace brisquel {
namespace {

constexpr int kLogoWidth = 160;
constexpr int kLogoHeight = 80;
constexpr int kLogoBottomGap = 6;

// Dialog units of the box: 140 wide, 162 high (taller screens) or 164.
constexpr int kWidthUnits = 140;

QLabel* CentredLine(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

QIcon ProgramIcon() {
  InitPictures();
  return QIcon(":/brisquel/program_icon.png");
}

QPixmap CompanyLogo() {
  InitPictures();
  return QPixmap(":/brisquel/company_logo.png");
}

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
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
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
  layout->addSpacing(kLogoHeight + kLogoBottomGap);
  // Escape and the title bar's Close end it like OK.
  connect(this, &QDialog::rejected, this, [this] { setResult(Accepted); });
  QSize units = DialogUnitsToPixels(font(), kWidthUnits, 0);
  setMinimumWidth(std::max(units.width(), kLogoWidth + 20));
  ok->setFocus();
}

void AboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
}

void AboutBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  // Loaded for each painting, as small as it is.
  QPixmap logo = CompanyLogo();
  painter.drawPixmap(width() / 2 - kLogoWidth / 2,
                     height() - kLogoHeight - kLogoBottomGap, logo);
}

}  // namespace brisquel
