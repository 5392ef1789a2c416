/*
 * Writes files by way of a temporary one, creates chains of folders and reports a failed standard
 * output. A file is filled under its temporary name and then renamed over the target, so the
 * target holds its old content or all of the new. Failures come back as false.
 */
#include "ui/cli/OutputFile.h"

#include "model/PathUtil.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OutputFile::write(const QString& path, const QByteArray& bytes) {
    static std::atomic<int> serial{0};
    const QByteArray target = PathUtil::encodeName(path);
    if (target.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    // A name of our own beside the target; the mode 0666 is narrowed by the umask as for any new file.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = target + ".part-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++serial);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Only a name already taken is worth another try, with the next serial number; other
        // errors would repeat.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool written = true;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A write may take only part: after 4096 of 10000 bytes the loop goes on with the other
        // 5904. An interrupted call is repeated.
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            written = false;
    }
    if (::close(fd) != 0 && errno != EINTR) written = false;
    if (written && ::rename(temporary.constData(), target.constData()) == 0) return true;
    // Kept because unlink may overwrite the errno that the caller needs.
    const int error = errno;
    ::unlink(temporary.constData());
    errno = error;
    return false;
}

bool OutputFile::flushStandardOutput() {
    // The error flag also catches a write that failed before this flush.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const QByteArray message =
        "dustrel: cannot write to standard output: " + qt_error_string(errno).toUtf8() + '\n';
    std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
    return false;
}

bool OutputFile::makeFolders(const QString& path) {
    const QByteArray bytes = PathUtil::encodeName(path);
    if (bytes.isEmpty()) return false;
    // The search starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b".
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray folder = slash < 0 ? bytes : bytes.left(slash);
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) return false;
        if (slash < 0) break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the end of the path is checked to be a
    // folder.
    struct stat info {};
    return ::stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
