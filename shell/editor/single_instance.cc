/*
 * Lets one copy of the program per key own a local socket, while later copies find it and step
 * back. Claim first plays the client through AskRunningCopy; only when nobody accepts the
 * connection does it remove the leftover socket file and listen itself. From then on connections
 * are handled by signals, so the owner needs a running event loop. Data starting with "raise" runs
 * the callback from OnRaise, while "ping" runs nothing.
 */
#include "shell/editor/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace brisquel {
namespace {

constexpr int kTimeoutMs = 1000;

}  // namespace

SingleInstance::SingleInstance(const QString& key) : key_(key) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultKey() {
  QString display = qEnvironmentVariable("DISPLAY");
  QString id = QString::number(getuid()) + ":" + display;
  QString hash =
      QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  QString directory =
      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (directory.isEmpty()) directory = QDir::tempPath();
  return directory + "/brisquel-" + hash;
}

bool SingleInstance::AskRunningCopy(bool raise) {
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(raise ? "raise\n" : "ping\n");
  socket.waitForBytesWritten(kTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Claim(bool raise) {
  if (AskRunningCopy(raise)) return false;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Nobody answered, so a socket file left there is stale.
  QLocalServer::removeServer(key_);
  if (!server_->listen(key_)) {
    server_.reset();
    // Another copy may have claimed the key since the first question, so ask again. If still
    // nobody answers, this returns true with no server.
    return !AskRunningCopy(raise);
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket,
                       &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, [this, socket] {
        if (socket->readAll().startsWith("raise") && on_raise_) on_raise_();
      });
    }
  });
  return true;
}

}  // namespace brisquel
