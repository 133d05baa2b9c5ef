// Acts on the next modal window once it is up: polls for it instead of
// waiting a fixed time.
#ifndef BRISQUEL_TESTS_EDITOR_MODAL_HELPER_H_
#define BRISQUEL_TESTS_EDITOR_MODAL_HELPER_H_

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace brisquel::testing {

inline void WhenModalShown(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    QPointer<QWidget> shown(modal);
    act(modal);
    // A check that failed inside `act` returns early; closing the modal
    // keeps the failure from turning into a hang. (After a success the
    // modal may still be closing by itself.)
    if (QTest::currentTestFailed() && shown && shown->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(shown.data())) {
        dialog->reject();
      } else {
        shown->close();
      }
    }
  });
  timer->start();
}

}  // namespace brisquel::testing

#endif  // BRISQUEL_TESTS_EDITOR_MODAL_HELPER_H_
