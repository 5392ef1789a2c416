#pragma once

#include "model/Catalog.h"
#include "model/Models.h"
#include "model/PathUtil.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Builds file trees whose files occupy real disk blocks, and reads back what
// they occupy.
namespace Fixture {

// Writes `bytes` bytes of data (not a sparse file), making the folders on the way.
inline QString write(const QString& path, qint64 bytes) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    const QByteArray chunk(qMin<qint64>(bytes, 1 << 20), 'x');
    for (qint64 left = bytes; left > 0; left -= chunk.size())
        file.write(chunk.constData(), qMin<qint64>(left, chunk.size()));
    file.close();
    return path;
}

inline QString dir(const QString& path) {
    QDir().mkpath(path);
    return path;
}

// What the path itself occupies (a link's own blocks).
inline qint64 allocated(const QString& path) {
    struct stat st;
    if (lstat(PathUtil::encodeName(path).constData(), &st) != 0) return 0;
    return qint64(st.st_blocks) * 512;
}

// What `du -s -B1` counts: the allocation of the folder, of every folder and
// file below it, each inode once, links not followed. Works on raw names and
// descriptors, so odd names and trees deeper than PATH_MAX count too.
inline qint64 treeSizeAt(int dirFd, QSet<QPair<quint64, quint64>>& seen) {
    qint64 total = 0;
    struct stat own;
    if (fstat(dirFd, &own) == 0) total += qint64(own.st_blocks) * 512;
    DIR* dir = fdopendir(dirFd);
    if (!dir) return 0;
    while (const dirent* d = readdir(dir)) {
        if (!strcmp(d->d_name, ".") || !strcmp(d->d_name, "..")) continue;
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(dir), d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (child >= 0) total += treeSizeAt(child, seen);
            continue;
        }
        if (st.st_nlink > 1) {
            const QPair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
            if (seen.contains(key)) continue;
            seen.insert(key);
        }
        total += qint64(st.st_blocks) * 512;
    }
    closedir(dir);
    return total;
}

inline qint64 treeSize(const QString& path) {
    QSet<QPair<quint64, quint64>> seen;
    const int fd = open(PathUtil::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    return fd < 0 ? 0 : treeSizeAt(fd, seen);
}

// A catalogue location of the package-cache kind, as the scanner receives it.
inline KnownLocation location(const QString& id, const QStringList& paths = {},
                              bool excludeKnownChildren = false) {
    KnownLocation loc;
    loc.id = id;
    loc.title = id;
    loc.brand = Brands::npm();
    loc.category = Category::packages;
    loc.safety = Safety::safe;
    loc.paths = paths;
    loc.excludeKnownChildren = excludeKnownChildren;
    return loc;
}

inline const CleanupItem* find(const QList<CleanupItem>& items, const QString& id) {
    for (const auto& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

} // namespace Fixture
