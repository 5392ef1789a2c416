#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

// Builds file trees whose files occupy real disk blocks, and reads back what
// they occupy.
namespace Fixture {

inline bool isRoot() {
    return geteuid() == 0;
}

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
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return qint64(st.st_blocks) * 512;
}

// Sum of the allocation of every non-folder below `path`, each inode once.
inline qint64 treeSize(const QString& path) {
    qint64 total = 0;
    QSet<QPair<quint64, quint64>> seen;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        struct stat st;
        if (lstat(QFile::encodeName(p).constData(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (st.st_nlink > 1) {
            const QPair<quint64, quint64> key{quint64(st.st_dev), quint64(st.st_ino)};
            if (seen.contains(key)) continue;
            seen.insert(key);
        }
        total += qint64(st.st_blocks) * 512;
    }
    return total;
}

} // namespace Fixture
