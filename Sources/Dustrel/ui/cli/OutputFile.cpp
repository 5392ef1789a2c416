#include "ui/cli/OutputFile.h"

#include "model/PathUtil.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OutputFile::write(const QString& path, const QByteArray& bytes) {
    static std::atomic<int> serial{0};
    const QByteArray target = PathUtil::encodeName(path);
    if (target.isEmpty()) return false;
    // A name of our own beside the target; the mode 0666 is narrowed by the umask as for any new file.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target + ".part-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++serial);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) ::close(fd);
    const bool written = file.isOpen() && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (written && ::rename(temporary.constData(), target.constData()) == 0) return true;
    ::unlink(temporary.constData());
    return false;
}

bool OutputFile::makeFolders(const QString& path) {
    const QByteArray bytes = PathUtil::encodeName(path);
    if (bytes.isEmpty()) return false;
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray folder = slash < 0 ? bytes : bytes.left(slash);
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) return false;
        if (slash < 0) break;
    }
    struct stat info {};
    return ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
