#include "platform/TreeRemoval.h"

#include "model/Localization.h"
#include "model/PathUtil.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int maxLines = 12;

struct Removal {
    dev_t device = 0;
    QStringList errors;

    // Notes a failure; returns false so that callers can pass it on.
    bool note(const QString& line) {
        if (errors.size() < maxLines) errors.append(line);
        return false;
    }
    bool fail(const QByteArray& path, const QString& reason) {
        return note(PathUtil::abbreviate(PathUtil::decodeName(path)) + QStringLiteral(": ") + reason);
    }

    // Removes `name` of the folder `dir` (`path` is its full path, for messages).
    bool entry(int dir, const QByteArray& name, const QByteArray& path) {
        const int held = ::openat(dir, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0) {
            if (errno == ENOENT) return true;
            if (errno != ENOTDIR && errno != ELOOP) return fail(path, qt_error_string(errno));
            // A file or a link: the name goes, nothing it points at.
            if (::unlinkat(dir, name.constData(), 0) == 0 || errno == ENOENT) return true;
            return fail(path, qt_error_string(errno));
        }
        // One descriptor per level is kept open on the way down, the listing's.
        const int listing = opened(held, path);
        ::close(held);
        if (listing < 0 || !emptied(listing, path)) return false;
        if (::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
        return fail(path, qt_error_string(errno));
    }

    // The held folder `held` opened for reading, unless it lies on another
    // file system; -1 when it is not.
    int opened(int held, const QByteArray& path) {
        struct statx st {};
        if (::statx(held, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE, &st) != 0) {
            fail(path, qt_error_string(errno));
            return -1;
        }
        const bool mountRoot =
            (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        if (mountRoot || makedev(st.stx_dev_major, st.stx_dev_minor) != device) {
            note(translatedFormat(QStringLiteral("Left alone: a file system is mounted at %@."),
                                  {PathUtil::abbreviate(PathUtil::decodeName(path))}));
            return -1;
        }
        if ((st.stx_mode & S_IRWXU) != S_IRWXU) {
            // fchmod does not take an O_PATH descriptor; its /proc name is the folder itself.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(held);
            ::chmod(self.constData(), (st.stx_mode & 07777) | S_IRWXU);
        }
        const int fd = ::openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) fail(path, qt_error_string(errno));
        return fd;
    }

    // Removes everything the folder open as `fd` lists, and closes it.
    bool emptied(int fd, const QByteArray& path) {
        DIR* listing = ::fdopendir(fd);
        if (!listing) {
            ::close(fd);
            return fail(path, qt_error_string(errno));
        }
        // The names are read first: a folder changed while it is read may list
        // some of them twice or not at all.
        QList<QByteArray> names;
        errno = 0;
        while (const dirent* d = ::readdir(listing)) {
            const QByteArray name(d->d_name);
            if (name != "." && name != "..") names.append(name);
        }
        bool all = errno == 0 || fail(path, qt_error_string(errno));
        for (const QByteArray& name : std::as_const(names))
            all &= entry(::dirfd(listing), name, path + '/' + name);
        ::closedir(listing);
        return all;
    }
};

} // namespace

Shell::RunResult TreeRemoval::remove(const ParentFolder& parent) {
    struct stat folder {};
    if (::fstat(parent.fd(), &folder) != 0) return {false, qt_error_string(errno)};
    Removal removal;
    removal.device = folder.st_dev;
    const QByteArray shown =
        PathUtil::encodeName(parent.resolvedPath().value_or(PathUtil::decodeName(parent.name())));
    const bool ok = removal.entry(parent.fd(), parent.name(), shown);
    return {ok, removal.errors.join(QLatin1Char('\n'))};
}
