#include "scanner/TrashedFiles.h"

#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "scanner/DiskScanner.h"
#include "scanner/SizeOrder.h"

#include <dirent.h>
#include <sys/stat.h>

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

} // namespace

QString TrashedFiles::deletionDate(const QByteArray& record) {
    // White space is no part of a date: it goes, as the script's check drops it.
    for (const QByteArray& line : record.split('\n')) {
        const QByteArray compact = line.simplified().replace(' ', QByteArray());
        if (compact.startsWith("DeletionDate=")) return QString::fromUtf8(compact.mid(13));
    }
    return QString();
}

QList<CleanupEntry> TrashedFiles::measured(const QString& trash, const QDateTime& began) {
    const QString files = trash + QStringLiteral("/files");
    const QString info = trash + QStringLiteral("/info");
    const bool withRecords = kindOf(files) == Kind::folder;
    // Records hold whole seconds: one written in the second the scan began may
    // be later than its start.
    QDateTime cutoff = began;
    cutoff.setTime(QTime(began.time().hour(), began.time().minute(), began.time().second()));

    QList<CleanupEntry> entries;
    QStringList paths;
    for (const QString& name : names(withRecords ? files : trash)) {
        CleanupEntry entry;
        entry.path = (withRecords ? files : trash) + QLatin1Char('/') + name;
        entry.label = name;
        TrashedFile trashed;
        if (withRecords) {
            trashed.info = info + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
            const Kind record = kindOf(trashed.info);
            if (record == Kind::other) continue;
            if (record == Kind::file) {
                const auto text = RegularFile::read(trashed.info, recordLimit).bytes;
                if (!text) continue;
                trashed.deletionDate = deletionDate(*text);
                const QDateTime deleted =
                    QDateTime::fromString(trashed.deletionDate.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
                if (!deleted.isValid() || deleted >= cutoff) continue;
                entry.lastUsed = deleted;
            }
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
