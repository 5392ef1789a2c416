/*
 * Answers whether home can be read in full by calling a process-wide probe, or true when none is
 * set; one mutex covers both setting the probe and copying it.
 */
#include "scanner/Access.h"

#include "model/PathUtil.h"

#include <QFile>
#include <QMutex>
#include <fcntl.h>
#include <unistd.h>

namespace {
QMutex probeLock;
std::function<bool()> replacement;
} // namespace

bool Access::canOpenAny(const QStringList& files) {
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

QStringList Access::probeFiles() {
    return {QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"),
            PathUtil::home() + QStringLiteral("/Library/Safari/Bookmarks.plist")};
}

bool Access::hasFullDiskAccess() {
    std::function<bool()> probe;
    {
        // Only the copy is made under the lock: a probe that itself calls setProbe would deadlock
        // if it ran inside.
        QMutexLocker guard(&probeLock);
        probe = replacement;
    }
    return probe ? probe() : true;
}

void Access::setProbe(std::function<bool()> probe) {
    QMutexLocker guard(&probeLock);
    replacement = std::move(probe);
}
