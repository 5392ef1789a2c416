/*
 * Asks statvfs for the space left; the product of block count and fragment size is formed
 * unsigned, then capped so the signed result never turns negative.
 */
#include "model/Volume.h"

#include <QFile>
#include <sys/statvfs.h>

qint64 Volume::free(const QString& path) {
    struct statvfs info {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0) return 0;
    const unsigned long long bytes = (unsigned long long)info.f_bavail * info.f_frsize;
    return bytes > (unsigned long long)std::numeric_limits<qint64>::max() ? std::numeric_limits<qint64>::max()
                                                                          : qint64(bytes);
}
