#include "scanner/ScanDriver.h"

#include "model/PathUtil.h"
#include "platform/Clock.h"
#include "scanner/DirectoryWalk.h"
#include "scanner/DiskScanner.h"
#include "scanner/WalkRules.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fts.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

int ScanDriver::workerCount(int processors) {
    return std::clamp(processors, 2, 8);
}

QString ScanDriver::resolve(const QString& pattern, const QString& home) {
    if (pattern == QLatin1String("~")) return home;
    if (pattern.startsWith(QLatin1String("~/"))) return home + pattern.mid(1);
    return pattern;
}

bool ScanDriver::allowsDetection(const QString& jobPath, const QString& home) {
    const QString below = jobPath.mid(home.size() + 1);
    const QString first = below.left(below.indexOf(QLatin1Char('/')));
    return first != QLatin1String("Library") && !first.startsWith(QLatin1Char('.'));
}

namespace {

// Names of a folder as bytes, sorted so that catalogue expansion and planning
// do not depend on the file system's hash order; `ok` is false when it cannot
// be listed. Names stay bytes: one that is not UTF-8 must still be found again.
QList<QByteArray> listNames(const QString& folder, bool* ok) {
    QList<QByteArray> names;
    DIR* dir = opendir(PathUtil::encodeName(folder).constData());
    if (ok) *ok = dir != nullptr;
    if (!dir) return names;
    while (const dirent* d = readdir(dir)) {
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.append(QByteArray(n));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool isMountRoot(const QByteArray& path) {
    struct statx st;
    if (statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &st) != 0)
        return false;
    return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

// Sum of the blocks of a path and everything below it on its own volume, folders
// included; links and copies count every time.
qint64 measureOutside(const QString& path) {
    QByteArray bytes = PathUtil::encodeName(path);
    char* argv[] = {bytes.data(), nullptr};
    FTS* fts = fts_open(argv, FTS_NOCHDIR | FTS_PHYSICAL | FTS_XDEV, nullptr);
    if (!fts) return 0;
    qint64 total = 0;
    while (FTSENT* e = fts_read(fts)) {
        // Folders count once, on the way down; unreadable ones too.
        if ((e->fts_info == FTS_DEFAULT || e->fts_info == FTS_F || e->fts_info == FTS_SL ||
             e->fts_info == FTS_D || e->fts_info == FTS_DNR) &&
            e->fts_statp)
            total += qint64(e->fts_statp->st_blocks) * 512;
    }
    fts_close(fts);
    return total;
}

template <typename List> void sortByPath(List& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

} // namespace

void DiskScanner::expandCatalog() {
    for (const KnownLocation& loc : rules.locations) {
        QStringList found;
        for (const QString& pattern : loc.paths) {
            const QString path = ScanDriver::resolve(pattern, home);
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            const QString last = path.mid(slash + 1);
            if (last.contains(QLatin1Char('*'))) {
                const QString folder = path.left(slash);
                const QByteArray glob = PathUtil::encodeName(last);
                for (const QByteArray& name : listNames(folder, nullptr))
                    if (fnmatch(glob.constData(), name.constData(), 0) == 0)
                        found.append(folder + QLatin1Char('/') + PathUtil::decodeName(name));
            } else {
                struct stat st;
                if (stat(PathUtil::encodeName(path).constData(), &st) == 0) found.append(path);
            }
        }
        expanded[loc.id] = found;
        for (const QString& p : found)
            if (p.startsWith(home + QLatin1Char('/'))) interest.insert(p);
    }
}

void DiskScanner::mergeFrom(DiskScanner&& worker) {
    // Sizes already present win; lists of one folder are joined. A table that is
    // still empty here takes the worker's whole, and the worker's tables are
    // emptied as they go, so the merge never holds two copies of a big table.
    auto keepPresent = [](QHash<QString, qint64>& into, QHash<QString, qint64>& from) {
        if (into.isEmpty()) {
            into.swap(from);
        } else {
            for (auto it = from.cbegin(); it != from.cend(); ++it)
                if (!into.contains(it.key())) into.insert(it.key(), it.value());
        }
        from = {};
    };
    auto join = [](auto& into, auto& from) {
        if (into.isEmpty()) {
            into.swap(from);
        } else {
            for (auto it = from.cbegin(); it != from.cend(); ++it)
                into[it.key()] += it.value();
        }
        from = {};
    };
    keepPresent(sizes, worker.sizes);
    keepPresent(dirSizes, worker.dirSizes);
    keepPresent(rootSizes, worker.rootSizes);
    join(childDirs, worker.childDirs);
    join(childFiles, worker.childFiles);
    projects.unite(worker.projects);
    artifacts += worker.artifacts;
    largeFiles += worker.largeFiles;
    installers += worker.installers;
    gitTempPacks += worker.gitTempPacks;
    denied += worker.denied;
}

void DiskScanner::walkHomeInParallel(const ProgressCallback& onProgress) {
    const QString slash = QStringLiteral("/");
    QSet<QString> splitDirs = {home};
    for (const char* s : {"/Library", "/Library/Application Support", "/Library/Developer", "/Documents",
                          "/Desktop", "/Documents/dev", "/Developer", "/Projects", "/dev", "/code"})
        splitDirs.insert(home + QLatin1String(s));

    QHash<QString, qint64> topSizes;
    QHash<QString, QStringList> topChildren;
    std::vector<DirectoryWalk::Job> jobs;
    const QSet<QString> bigFileFolders = {home + QLatin1String("/Desktop"),
                                          home + QLatin1String("/Documents")};

    // Lists the split folders; every other subfolder becomes a job.
    std::function<void(const QString&, int)> plan = [&](const QString& dir, int level) {
        bool ok = false;
        const QList<QByteArray> names = listNames(dir, &ok);
        if (!ok) {
            denied.append(dir);
            return;
        }
        // The folder's own blocks, as du counts them.
        struct stat own;
        if (lstat(PathUtil::encodeName(dir).constData(), &own) == 0)
            topSizes[dir] += qint64(own.st_blocks) * 512;
        const QByteArray dirBytes = PathUtil::encodeName(dir) + '/';
        for (const QByteArray& name : names) {
            const QByteArray childBytes = dirBytes + name;
            const QString child = dir + slash + PathUtil::decodeName(name);
            struct stat st;
            if (lstat(childBytes.constData(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                if (isMountRoot(childBytes)) continue;
                topChildren[dir].append(child);
                if (splitDirs.contains(child))
                    plan(child, level + 1);
                else
                    jobs.push_back({child, level + 1, ScanDriver::allowsDetection(child, home), false,
                                    qint64(st.st_blocks) * 512});
                if (name == QLatin1String(".git")) projects.insert(dir);
                continue;
            }
            const qint64 size = qint64(st.st_blocks) * 512;
            topSizes[dir] += size;
            if (interest.contains(child)) sizes[child] = size;
            if (size >= WalkRules::childFileFloor) childFiles[dir].append({child, size});
            if (size >= WalkRules::bigFileFloor && bigFileFolders.contains(dir)) {
                switch (WalkRules::classifyBigFile(child, size, dir, home, true)) {
                case WalkRules::BigFile::gitTempPack:
                    gitTempPacks.append({child, size});
                    break;
                case WalkRules::BigFile::largeFile:
                    largeFiles.append({child, size});
                    break;
                case WalkRules::BigFile::installer:
                    installers.append({child, size});
                    break;
                case WalkRules::BigFile::none:
                    break;
                }
            }
        }
    };
    plan(home, 0);
    const QString library = home + QLatin1String("/Library/");
    std::stable_sort(jobs.begin(), jobs.end(), [&](const auto& a, const auto& b) {
        return a.path.startsWith(library) && !b.path.startsWith(library);
    });

    const int count = ScanDriver::workerCount(int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::vector<std::unique_ptr<DiskScanner>> workers;
    std::vector<DiskScanner*> tables;
    for (int w = 0; w < count; ++w) {
        workers.push_back(std::make_unique<DiskScanner>(home, fullAccess, rules));
        workers.back()->interest = interest;
        workers.back()->clones = clones;
        tables.push_back(workers.back().get());
    }

    // Progress: one row per worker; reports reach the caller at most every 0.15 s.
    std::mutex lock;
    std::vector<std::pair<qint64, qint64>> table(size_t(count), {0, 0});
    auto lastReport = std::chrono::steady_clock::time_point::min();
    DirectoryWalk::Progress progress = [&](int worker, qint64 files, qint64 bytes,
                                           const std::string& current) {
        qint64 sumFiles = 0, sumBytes = 0;
        {
            std::lock_guard guard(lock);
            table[size_t(worker)] = {files, bytes};
            const auto now = std::chrono::steady_clock::now();
            if (lastReport != std::chrono::steady_clock::time_point::min() &&
                now - lastReport <= std::chrono::milliseconds(150))
                return;
            lastReport = now;
            for (const auto& row : table) {
                sumFiles += row.first;
                sumBytes += row.second;
            }
        }
        if (onProgress) onProgress(ScanProgress{sumFiles, sumBytes, QString::fromUtf8(current)});
    };

    DirectoryWalk walk(home, fullAccess, interest, tables);
    walk.run(jobs, progress);

    const qsizetype plannedDenied = denied.size();
    for (auto& worker : workers) {
        mergeFrom(std::move(*worker));
        worker.reset();
    }
    // Which worker walked what depends on timing; path order keeps results repeatable.
    std::stable_sort(artifacts.begin(), artifacts.end(),
                     [](const Artifact& a, const Artifact& b) { return a.path < b.path; });
    sortByPath(largeFiles);
    sortByPath(installers);
    sortByPath(gitTempPacks);
    std::sort(denied.begin() + plannedDenied, denied.end());

    std::function<qint64(const QString&)> total = [&](const QString& dir) {
        qint64 sum = topSizes.value(dir);
        for (const QString& child : topChildren.value(dir))
            sum += splitDirs.contains(child) ? total(child) : rootSizes.value(child);
        dirSizes[dir] = sum;
        if (interest.contains(dir)) sizes[dir] = sum;
        return sum;
    };
    homeSize = total(home);
    // Every job root's size is in dirSizes too; the second table would only
    // hold memory through the building of the tree.
    rootSizes = {};
    for (auto it = topChildren.cbegin(); it != topChildren.cend(); ++it) {
        QStringList kept;
        kept.reserve(it.value().size());
        for (const QString& child : it.value())
            if (dirSizes.contains(child)) kept.append(child);
        childDirs[it.key()] = kept;
    }

    qint64 files = 0;
    for (const auto& row : table)
        files += row.first;
    if (onProgress) onProgress(ScanProgress{files, homeSize, QStringLiteral("Finishing up…")});
}

ScanResult DiskScanner::run(const ProgressCallback& onProgress) {
    const auto start = std::chrono::steady_clock::now();
    expandCatalog();
    walkHomeInParallel(onProgress);

    // Paths outside home, each measured and counted once even when several
    // locations name it; home itself was just walked.
    qint64 outside = 0;
    const QString below = home + QLatin1Char('/');
    for (auto it = expanded.cbegin(); it != expanded.cend(); ++it)
        for (const QString& path : it.value()) {
            if (path.startsWith(below) || sizes.contains(path)) continue;
            if (path == home) {
                sizes[path] = homeSize;
                continue;
            }
            const qint64 size = measureOutside(path);
            sizes[path] = size;
            outside += size;
        }

    ScanResult result;
    result.items = buildItems();
    result.root = buildTree(result.items);
    struct statvfs vfs;
    if (statvfs(PathUtil::encodeName(home).constData(), &vfs) == 0) {
        result.volumeTotal = qint64(vfs.f_blocks) * qint64(vfs.f_frsize);
        result.volumeFree = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    }
    result.scannedBytes = outside + homeSize;
    result.deniedPaths = denied;
    result.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.date = Clock::now();
    return result;
}
