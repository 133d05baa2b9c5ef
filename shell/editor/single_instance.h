// One copy of the program on a display: the first one listens on a local
// socket under the runtime directory, keyed by user and display; a later
// one asks it to raise its window.
#ifndef BRISQUEL_SHELL_EDITOR_SINGLE_INSTANCE_H_
#define BRISQUEL_SHELL_EDITOR_SINGLE_INSTANCE_H_

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace brisquel {

class SingleInstance {
 public:
  // `key` names the socket; tests pass their own.
  explicit SingleInstance(const QString& key);
  ~SingleInstance();

  // The socket name for this user and display.
  static QString DefaultKey();

  // True when this copy is the first and now listens; false when another
  // copy runs (and was asked to raise its window when `raise` is set).
  bool Claim(bool raise);

  // Called in the first copy when a later one asks for the window.
  void OnRaise(std::function<void()> raise) { on_raise_ = std::move(raise); }

 private:
  bool AskRunningCopy(bool raise);

  QString key_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> on_raise_;
};

}  // namespace brisquel

#endif  // BRISQUEL_SHELL_EDITOR_SINGLE_INSTANCE_H_
