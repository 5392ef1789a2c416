/*
 * Walks to the folder holding a path's last name and keeps it open as a descriptor. open() trims
 * and checks the path, opens a starting folder, then steps down from it with openat. The
 * ParentFolder it returns owns the final descriptor and closes it on destruction.
 */
#include "platform/ParentFolder.h"

#include "model/Localization.h"
#include "model/PathUtil.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

} // namespace

std::variant<ParentFolder, QString> ParentFolder::open(const QString& pathText, const QString& home) {
    QByteArray path = PathUtil::encodeName(pathText);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (!path.startsWith('/') || path == "/") return qt_error_string(EINVAL);
    const QByteArray homeBytes = PathUtil::encodeName(home);
    const qsizetype lastSlash = path.lastIndexOf('/');

    // Where the walk starts, opened as the system resolves it, and the names
    // below it that are opened one by one.
    QByteArray start = lastSlash == 0 ? QByteArrayLiteral("/") : path.left(lastSlash);
    QList<QByteArray> names;
    if (homeBytes.startsWith('/') && path.startsWith(homeBytes + '/')) {
        start = homeBytes;
        // With home /home/u and path /home/u/a/b/c the walk starts at /home/u; the names are a, b
        // and c, and c is dropped because it is never opened here.
        names = path.mid(homeBytes.size() + 1).split('/');
        names.removeLast();
    }
    int fd = ::open(start.constData(), folderFlags);
    if (fd < 0) return qt_error_string(errno);
    QByteArray reached = start;
    for (const QByteArray& name : std::as_const(names)) {
        reached += '/' + name;
        if (name.isEmpty() || name == "." || name == "..") {
            ::close(fd);
            return qt_error_string(EINVAL);
        }
        const int next = ::openat(fd, name.constData(), folderFlags | O_NOFOLLOW);
        // Saved at once, because the fstatat and close below may overwrite errno.
        const int error = errno;
        struct stat st {};
        // The failed open does not by itself tell a link from a plain file, so the entry is
        // examined without following it.
        const bool isLink =
            next < 0 && ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        ::close(fd);
        if (isLink)
            return translatedFormat(QStringLiteral("Left alone: its way goes through the link %@."),
                                    {PathUtil::abbreviate(PathUtil::decodeName(reached))});
        if (next < 0) return qt_error_string(error);
        fd = next;
    }
    return ParentFolder(fd, path.mid(lastSlash + 1));
}

ParentFolder::ParentFolder(ParentFolder&& other) noexcept
    : folder(other.folder), last(std::move(other.last)) {
    // With -1 here the moved-from object's destructor leaves the descriptor to its new owner.
    other.folder = -1;
}

ParentFolder::~ParentFolder() {
    if (folder >= 0) ::close(folder);
}

std::optional<QString> ParentFolder::resolvedPath() const {
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    // readlink does not report truncation, so a result that fills the buffer counts as cut off.
    if (n <= 0 || n >= ssize_t(sizeof target) || target[0] != '/') return std::nullopt;
    QByteArray out(target, n);
    if (!out.endsWith('/')) out += '/';
    return PathUtil::decodeName(out + last);
}
