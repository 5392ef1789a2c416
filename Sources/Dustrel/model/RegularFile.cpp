#include "model/RegularFile.h"

#include "model/PathUtil.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFile::Read failure(const QString& reason) {
    return {std::nullopt, reason};
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A resource compiled into the program, such as the shipped catalogue.
RegularFile::Read readResource(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failure(file.errorString());
    if (file.size() > maxBytes) return failure(QStringLiteral("File too large"));
    return {file.readAll(), QString()};
}

} // namespace

RegularFile::Read RegularFile::read(const QString& path, qint64 maxBytes) {
    if (path.isEmpty()) return failure(QStringLiteral("No file name specified"));
    if (path.startsWith(QLatin1String(":/"))) return readResource(path, maxBytes);
    const QByteArray name = PathUtil::encodeName(path);
    // Looked at before opening, so that no device is ever opened.
    struct stat st;
    if (::stat(name.constData(), &st) != 0) return failure(systemError(errno));
    if (!S_ISREG(st.st_mode)) return failure(QStringLiteral("Not a regular file"));
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd;
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(systemError(errno));
    // The name may have been swapped for something else since the look.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(QStringLiteral("Not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return failure(QStringLiteral("File too large"));
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failure(systemError(error));
        }
        if (n == 0) break;
        bytes.append(chunk, n);
        // A file that grew past the limit since the look.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            return failure(QStringLiteral("File too large"));
        }
    }
    ::close(fd);
    return {bytes, QString()};
}
