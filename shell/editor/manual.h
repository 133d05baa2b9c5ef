// The program's own manual, for Help > Index: where it lies, whether a
// browser can show it, and a window of the editor's own that shows it when
// none can.
#ifndef BRISQUEL_SHELL_EDITOR_MANUAL_H_
#define BRISQUEL_SHELL_EDITOR_MANUAL_H_

#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace brisquel {

// The anchor of the manual's section on using the manual.
inline constexpr char kManualHelpSection[] = "using-this-manual";

// The installed manual, else the one in the source tree; empty if neither
// exists.
QString ManualPath();
// Where an installed manual belongs.
QString InstalledManualPath();

// True when the desktop has a program that opens web pages: xdg-open and
// either $BROWSER or a default handler for HTML.
bool BrowserAvailable();

class ManualWindow final : public QWidget {
 public:
  explicit ManualWindow(QWidget* parent = nullptr);
  // Shows the page at `url` (a local file, perhaps with a section).
  void Show(const QUrl& url);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_MANUAL_H_
