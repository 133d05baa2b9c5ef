// Help > About: name and version, platform, release date, icon, notice and
// distribution lines, OK, and the logo along the bottom edge.
#ifndef BRISQUEL_SHELL_EDITOR_ABOUT_BOX_H_
#define BRISQUEL_SHELL_EDITOR_ABOUT_BOX_H_

#include <QDialog>

namespace brisquel {

class AboutBox final : public QDialog {
 public:
  explicit AboutBox(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_ABOUT_BOX_H_
