#include "scanner/TrashedFiles.h"

#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "scanner/DiskScanner.h"
#include "scanner/SizeOrder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr qint64 recordLimit = 64'000;

enum class Kind { missing, folder, file, other };

Kind kindOf(const QString& path) {
    struct stat st {};
    if (::lstat(PathUtil::encodeName(path).constData(), &st) != 0) return Kind::missing;
    if (S_ISDIR(st.st_mode)) return Kind::folder;
    if (S_ISREG(st.st_mode)) return Kind::file;
    return Kind::other;
}

QStringList names(const QString& folder) {
    QStringList out;
    DIR* dir = ::opendir(PathUtil::encodeName(folder).constData());
    if (!dir) return out;
    while (const dirent* d = ::readdir(dir)) {
        const QByteArray name(d->d_name);
        if (name != "." && name != "..") out.append(PathUtil::decodeName(name));
    }
    ::closedir(dir);
    out.sort();
    return out;
}

qint64 nanoseconds(const timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 nanoseconds(const QDateTime& t) {
    return t.toMSecsSinceEpoch() * 1'000'000;
}

// Looks through a file and, for a folder, everything in it, by descriptors
// (no link is followed), for the first thing changed at or after `limit`.
struct ChangeSearch {
    qint64 limit = 0;

    std::optional<QString> changed(const QByteArray& path) const {
        return translatedFormat(QStringLiteral("Left alone, something in it changed after the scan: %@"),
                                {PathUtil::abbreviate(PathUtil::decodeName(path))});
    }
    std::optional<QString> unreadable(const QByteArray& path) const {
        return translatedFormat(QStringLiteral("Left alone, a folder in it could not be read: %@"),
                                {PathUtil::abbreviate(PathUtil::decodeName(path))});
    }

    std::optional<QString> entry(int dir, const QByteArray& name, const QByteArray& path) const {
        struct stat st {};
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return changed(path);
        if (nanoseconds(st.st_ctim) >= limit) return changed(path);
        if (!S_ISDIR(st.st_mode)) return std::nullopt;
        const int fd = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return unreadable(path);
        DIR* listing = ::fdopendir(fd);
        if (!listing) {
            ::close(fd);
            return unreadable(path);
        }
        std::optional<QString> found;
        errno = 0;
        while (const dirent* d = ::readdir(listing)) {
            const QByteArray child(d->d_name);
            if (child == "." || child == "..") continue;
            found = entry(::dirfd(listing), child, path + '/' + child);
            if (found) break;
            errno = 0;
        }
        if (!found && errno != 0) found = unreadable(path);
        ::closedir(listing);
        return found;
    }
};

} // namespace

QString TrashedFiles::deletionDate(const QByteArray& record) {
    // White space is no part of a date: it goes, as the script's check drops it
    // (the ASCII spaces only, in every locale); other bytes stay as they are, so
    // that the date the lines carry is the one the script reads.
    for (const QByteArray& line : record.split('\n')) {
        const QByteArray compact = line.simplified().replace(' ', QByteArray());
        if (compact.startsWith("DeletionDate=")) return PathUtil::decodeName(compact.mid(13));
    }
    return QString();
}

QDateTime TrashedFiles::scanStart() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Whatever changed so far was stamped no later than now, before the next
    // whole millisecond.
    const qint64 next = nanoseconds(now) / 1'000'000 + 1;
    // Change times come from the kernel's coarse clock, a tick behind at most:
    // once it has reached that millisecond, every later change is stamped at
    // or after it.
    for (;;) {
        timespec coarse{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
        if (nanoseconds(coarse) >= next * 1'000'000) break;
        const timespec pause{0, 200'000};
        ::nanosleep(&pause, nullptr);
    }
    return QDateTime::fromMSecsSinceEpoch(next);
}

QList<CleanupEntry> TrashedFiles::measured(const QString& trash, const QDateTime& began) {
    const QString files = trash + QStringLiteral("/files");
    const QString info = trash + QStringLiteral("/info");
    // The Trash's own folders and files (records, "expunged", "directorysizes")
    // are never entries: without a "files" folder nothing is.
    if (kindOf(files) != Kind::folder) return {};
    const qint64 limit = nanoseconds(began);

    QList<CleanupEntry> entries;
    QStringList paths;
    for (const QString& name : names(files)) {
        CleanupEntry entry;
        entry.path = files + QLatin1Char('/') + name;
        entry.label = name;
        struct stat st {};
        if (::lstat(PathUtil::encodeName(entry.path).constData(), &st) != 0) continue;
        // Renamed into the Trash during the scan, or changed since: the next scan's.
        if (nanoseconds(st.st_ctim) >= limit) continue;
        TrashedFile trashed;
        trashed.device = st.st_dev;
        trashed.inode = st.st_ino;
        trashed.scanBegan = began;
        trashed.info = info + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
        const Kind record = kindOf(trashed.info);
        if (record == Kind::other) continue;
        if (record == Kind::file) {
            const auto text = RegularFile::read(trashed.info, recordLimit).bytes;
            if (!text) continue;
            trashed.deletionDate = deletionDate(*text);
            const QDateTime deleted =
                QDateTime::fromString(trashed.deletionDate.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
            if (!deleted.isValid()) continue;
            entry.lastUsed = deleted;
        }
        entry.trashed = trashed;
        paths.append(entry.path);
        if (!trashed.deletionDate.isEmpty()) paths.append(trashed.info);
        entries.append(entry);
    }
    const QList<qint64> sizes = DiskScanner::quickSizes(paths);
    qsizetype at = 0;
    for (CleanupEntry& entry : entries) {
        entry.size = at < sizes.size() ? sizes[at] : 0;
        ++at;
        if (!entry.trashed->deletionDate.isEmpty()) {
            entry.size += at < sizes.size() ? sizes[at] : 0;
            ++at;
        }
    }
    sortLargestFirst(entries);
    return entries;
}

std::optional<QString> TrashedFiles::changedSince(const QString& path, const QDateTime& began,
                                                  const std::optional<TrashedFile>& seen) {
    const QByteArray bytes = PathUtil::encodeName(path);
    const ChangeSearch search{nanoseconds(began)};
    struct stat st {};
    // A file changes when it is renamed into the Trash; a folder also when
    // something is added to it or taken out.
    if (::lstat(bytes.constData(), &st) != 0 ||
        (seen && (st.st_dev != seen->device || st.st_ino != seen->inode)) ||
        (!S_ISDIR(st.st_mode) && nanoseconds(st.st_ctim) >= search.limit))
        return translatedFormat(QStringLiteral("Left alone, it entered the Trash after the scan: %@"),
                                {PathUtil::abbreviate(path)});
    return search.entry(AT_FDCWD, bytes, bytes);
}

std::optional<QString> TrashedFiles::explorerRefusal(const QString& path, const QString& trash,
                                                     const QDateTime& began,
                                                     const QList<CleanupEntry>& entries) {
    // An unknown start reads as the epoch: everything changed after it.
    if (path != trash && !path.startsWith(trash + QLatin1Char('/'))) return std::nullopt;
    const QString files = trash + QStringLiteral("/files/");
    QString top = path;
    if (path.startsWith(files))
        if (const qsizetype slash = path.indexOf(QLatin1Char('/'), files.size()); slash > 0)
            top = path.left(slash);
    std::optional<TrashedFile> seen;
    for (const CleanupEntry& entry : entries)
        if (entry.path == top && entry.trashed) seen = entry.trashed;
    return changedSince(top, began, seen);
}
