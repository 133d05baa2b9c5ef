/*
 * Renders two SVG pictures from compiled-in resources. The icon goes through an icon engine that
 * renders at the pixel size Qt asks for, while the logo is painted straight onto a painter, either
 * the caller's or one on a new pixmap. The resources are registered before either picture is
 * loaded, since their paths resolve only after that.
 */
#include "shell/editor/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// Outside any namespace, as the resource initialiser must be.
static void InitBrisquelResources() {
  // Resources in a statically linked library need this explicit call, as the linker may otherwise
  // drop their initialiser.
  Q_INIT_RESOURCE(brisquel);
}

namespace brisquel {
namespace {

constexpr char kIconPath[] = ":/brisquel/brisquel.svg";
constexpr char kLogoPath[] = ":/brisquel/brisquel_logo.svg";

// Draws the SVG for every size asked, instead of scaling one bitmap.
class SvgIconEngine final : public QIconEngine {
 public:
  explicit SvgIconEngine(const QString& path) : path_(path) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
             QIcon::State state) override {
    qreal scale =
        painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 16 x 16 rectangle at scale 2 is rendered at 32 x 32 pixels and drawn back into 16 x 16
    // units, so nothing is stretched.
    QPixmap picture = scaledPixmap(rect.size() * scale, mode, state, scale);
    painter->drawPixmap(rect, picture);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels: QIcon has multiplied it by the scale.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State,
                       qreal scale) override {
    QSize device_size = size;
    QImage image(device_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the image is converted.
      QSvgRenderer renderer(path_);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(QPointF(0, 0), device_size));
    }
    QPixmap picture = QPixmap::fromImage(image);
    // The disabled and selected looks come from the style, which needs an application object;
    // without one the plain picture stays.
    if (mode != QIcon::Normal && mode != QIcon::Active && qApp != nullptr) {
      QStyleOption option;
      picture =
          QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    picture.setDevicePixelRatio(scale);
    return picture;
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    return {QSize(16, 16), QSize(22, 22), QSize(24, 24),   QSize(32, 32),
            QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
  }

  QIconEngine* clone() const override { return new SvgIconEngine(path_); }
  QString key() const override { return QStringLiteral("BrisquelSvg"); }

 private:
  QString path_;
};

}  // namespace

void InitEditorResources() {
  static const bool done = [] {
    InitBrisquelResources();
    return true;
  }();
  (void)done;
}

QIcon ProgramIcon() {
  InitEditorResources();
  // QIcon takes ownership of the engine.
  return QIcon(new SvgIconEngine(kIconPath));
}

void PaintCompanyLogo(QPainter& painter, const QRectF& target) {
  InitEditorResources();
  QSvgRenderer renderer{QString(kLogoPath)};
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, target);
  painter.restore();
}

QPixmap CompanyLogo(qreal scale) {
  // At scale 2 this is 320 x 160 device pixels; the ratio, set before the painter starts, lets it
  // work in 160 x 80 units.
  QPixmap picture(QSize(kLogoWidth, kLogoHeight) * scale);
  picture.setDevicePixelRatio(scale);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  PaintCompanyLogo(painter, QRectF(0, 0, kLogoWidth, kLogoHeight));
  return picture;
}

}  // namespace brisquel
