#include "platform/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

namespace {

QMutex handlerLock;
std::function<void(const QString&)> replacementHandler;

bool showThroughFileManagerService(const QString& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Bounded: a file manager that is slow to start must not freeze the window.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void openFolder(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.isDir() ? path : info.absolutePath();
    // Detached: the file manager it starts outlives this call, and the double
    // fork leaves no child of ours to wait for.
    QProcess::startDetached(QStringLiteral("xdg-open"), {folder});
}

} // namespace

void FileManagerReveal::show(const QString& existingPath) {
    std::function<void(const QString&)> handler;
    {
        QMutexLocker lock(&handlerLock);
        handler = replacementHandler;
    }
    if (handler) {
        handler(existingPath);
        return;
    }
    if (!showThroughFileManagerService(existingPath)) openFolder(existingPath);
}

void FileManagerReveal::setHandlerForTesting(std::function<void(const QString&)> handler) {
    QMutexLocker lock(&handlerLock);
    replacementHandler = std::move(handler);
}
