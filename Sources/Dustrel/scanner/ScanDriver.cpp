/*
 * Runs a complete scan and assembles its result. The catalogue is expanded first, because the
 * paths found below home form the interest set that tells the walk which sizes to record. Home is
 * then listed on the calling thread down to a fixed set of split folders, and the folders below
 * them become jobs for parallel workers. Their findings are merged back and sorted, and the split
 * folders are totalled bottom up. Catalogue paths outside home are measured last, before items and
 * tree are built from the collected sizes.
 */
#include "scanner/ScanDriver.h"

#include "model/PathUtil.h"
#include "platform/Clock.h"
#include "scanner/DirectoryWalk.h"
#include "scanner/DiskScanner.h"
#include "scanner/TrashedFiles.h"
#include "scanner/WalkRules.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fts.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

// One processor still gives 2 workers, 4 give 4 and 16 give 8. A failed processor query, which
// yields -1, also ends at 2.
int ScanDriver::workerCount(int processors) {
    return std::clamp(processors, 2, 8);
}

// Dropping only the tilde keeps the slash: with home /home/a, "~/x" becomes /home/a/x. Other
// forms, such as "~bob/x", pass through unchanged.
QString ScanDriver::resolve(const QString& pattern, const QString& home) {
    if (pattern == QLatin1String("~")) return home;
    if (pattern.startsWith(QLatin1String("~/"))) return home + pattern.mid(1);
    return pattern;
}

// Expects a path below home. With home /home/a, /home/a/code/app is judged by "code"; for
// /home/a/code no slash is found, and left(-1) returns the whole name.
bool ScanDriver::allowsDetection(const QString& jobPath, const QString& home) {
    const QString below = jobPath.mid(home.size() + 1);
    const QString first = below.left(below.indexOf(QLatin1Char('/')));
    return first != QLatin1String("Library") && !first.startsWith(QLatin1Char('.'));
}

namespace {

// Names of a folder as bytes, sorted so that catalogue expansion and planning
// do not depend on the file system's hash order. Names stay bytes: one that is
// not UTF-8 must still be found again. They share one buffer, since a home may
// hold hundreds of thousands of folders.
class NameList {
public:
    explicit NameList(const QString& folder) {
        DIR* dir = opendir(PathUtil::encodeName(folder).constData());
        ok = dir != nullptr;
        if (!dir) return;
        while (const dirent* d = readdir(dir)) {
            const char* n = d->d_name;
            // Following "." or ".." would lead the planning back into the same folder or out of
            // it.
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            // Offsets rather than pointers, because the buffer may move while it grows. The
            // terminating zero is stored with each name, so an offset is enough to read it as a C
            // string.
            at.push_back(bytes.size());
            bytes.append(n, std::strlen(n) + 1);
        }
        closedir(dir);
        std::sort(at.begin(), at.end(),
                  [&](size_t a, size_t b) { return std::strcmp(bytes.data() + a, bytes.data() + b) < 0; });
    }
    // False when the folder cannot be listed.
    bool listed() const { return ok; }
    size_t size() const { return at.size(); }
    const char* operator[](size_t i) const { return bytes.data() + at[i]; }

private:
    std::string bytes;
    std::vector<size_t> at;
    bool ok = false;
};

// The mask says whether the kernel and file system report this attribute at all. Where they do
// not, or statx fails, the answer is false and the folder is treated as an ordinary one.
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

// Fills expanded with the existing paths of each location and interest with those below home. An
// asterisk works as a wildcard in the last component only, where the folder is listed and its
// names are matched; a pattern without one there is just checked for existence.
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
                const NameList names(folder);
                for (size_t i = 0; i < names.size(); ++i)
                    if (fnmatch(glob.constData(), names[i], 0) == 0)
                        found.append(folder + QLatin1Char('/') + PathUtil::decodeName(QByteArray(names[i])));
            } else {
                struct stat st;
                // stat follows links, so a link whose target is gone does not count as found.
                if (stat(PathUtil::encodeName(path).constData(), &st) == 0) found.append(path);
            }
        }
        expanded[loc.id] = found;
        // Home itself and paths outside it stay out of the set; run() handles both after the walk.
        for (const QString& p : found)
            if (p.startsWith(home + QLatin1Char('/'))) interest.insert(p);
    }
}

void DiskScanner::mergeFrom(DiskScanner&& worker) {
    // Sizes already present win. The folder tree needs no merge: the walk put
    // every folder into its parent's node, whichever worker walked it.
    if (sizes.isEmpty()) {
        // Taking over the first worker's table whole saves copying it entry by entry.
        sizes.swap(worker.sizes);
    } else {
        for (auto it = worker.sizes.cbegin(); it != worker.sizes.cend(); ++it)
            if (!sizes.contains(it.key())) sizes.insert(it.key(), it.value());
    }
    worker.sizes = {};
    projects.unite(worker.projects);
    artifacts += worker.artifacts;
    largeFiles += worker.largeFiles;
    installers += worker.installers;
    gitTempPacks += worker.gitTempPacks;
    alternates += worker.alternates;
    denied += worker.denied;
}

void DiskScanner::walkHomeInParallel(const ProgressCallback& onProgress) {
    const QString slash = QStringLiteral("/");
    // A split folder is reached only through split parents: /Documents/dev is listed here because
    // /Documents is in the set as well.
    QSet<QString> splitDirs = {home};
    for (const char* s : {"/Library", "/Library/Application Support", "/Library/Developer", "/Documents",
                          "/Desktop", "/Documents/dev", "/Developer", "/Projects", "/dev", "/code"})
        splitDirs.insert(home + QLatin1String(s));

    // Jobs below ~/Library are walked first.
    std::vector<DirectoryWalk::Job> jobs, otherJobs;
    QSet<const FolderNode*> planned;
    const QSet<QString> bigFileFolders = {home + QLatin1String("/Desktop"),
                                          home + QLatin1String("/Documents")};
    const QString library = home + QLatin1String("/Library");

    // Lists the split folders into their nodes; every other subfolder becomes a
    // job. A split folder's size holds its own blocks and files until the walk is done.
    std::function<void(FolderNode&, const QString&, int, bool)> plan = [&](FolderNode& node,
                                                                           const QString& dir, int level,
                                                                           bool inLibrary) {
        // Marks the node as one whose size still lacks its subfolders, which total() adds later.
        // It is set before listing, so a folder that cannot be read is marked too and keeps size
        // 0.
        planned.insert(&node);
        const NameList names(dir);
        if (!names.listed()) {
            denied.append(dir);
            return;
        }
        // The folder's own blocks, as du counts them.
        struct stat own;
        if (lstat(PathUtil::encodeName(dir).constData(), &own) == 0) node.size += qint64(own.st_blocks) * 512;
        const QByteArray dirBytes = PathUtil::encodeName(dir) + '/';
        node.children.reserve(qsizetype(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            const QByteArray childBytes = dirBytes + names[i];
            struct stat st;
            // An entry that vanished since the listing is skipped.
            if (lstat(childBytes.constData(), &st) != 0) continue;
            const QString name = PathUtil::decodeName(QByteArray(names[i]));
            const QString child = dir + slash + name;
            if (S_ISDIR(st.st_mode)) {
                // Skipped before a node is made, so another volume mounted below home adds neither
                // size nor a tree entry.
                if (isMountRoot(childBytes)) continue;
                node.children.append(FolderNode::makeChild(node, name, 0, false));
                FolderNode& folder = *node.children.constLast();
                if (splitDirs.contains(child)) {
                    plan(folder, child, level + 1, inLibrary || child == library);
                } else {
                    // The job holds the node's address, so the node has to stay in the tree until
                    // the walk ends. The node starts at 0 and the folder's own blocks travel with
                    // the job.
                    const DirectoryWalk::Job job{&folder, level + 1, ScanDriver::allowsDetection(child, home),
                                                 false, qint64(st.st_blocks) * 512};
                    (inLibrary ? jobs : otherJobs).push_back(job);
                }
                // The folder that holds .git is the project, not .git itself.
                if (name == QLatin1String(".git")) projects.insert(dir);
                continue;
            }
            const qint64 size = qint64(st.st_blocks) * 512;
            node.size += size;
            if (interest.contains(child)) sizes[child] = size;
            // Smaller files get no node of their own but are already part of the folder's size.
            if (size >= WalkRules::childFileFloor)
                node.children.append(FolderNode::makeChild(node, name, size, true));
            // Applies to files lying directly in Desktop or Documents; files in the other split
            // folders are not classified here.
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
        // Room was reserved for every name, but small files and skipped entries took none; the
        // surplus is given back.
        if (node.children.size() < node.children.capacity()) node.children.squeeze();
    };
    measured = FolderNode::make(home, QStringLiteral("Home"), 0, false);
    plan(*measured, home, 0, false);
    // Keeps the Library jobs at the front; with none of them, the other list is taken over without
    // copying.
    if (jobs.empty())
        jobs.swap(otherJobs);
    else
        jobs.insert(jobs.end(), otherJobs.begin(), otherJobs.end());
    otherJobs = {};

    const int count = ScanDriver::workerCount(int(sysconf(_SC_NPROCESSORS_ONLN)));
    std::vector<std::unique_ptr<DiskScanner>> workers;
    std::vector<DiskScanner*> tables;
    for (int w = 0; w < count; ++w) {
        // Each worker collects into a scanner of its own, and the results come together only after
        // the walk, in mergeFrom().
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
            // The row is replaced, not added to, so each report must carry the worker's running
            // totals. It is stored before the time check, so a report held back still counts in
            // the next one. Rows of 10 files with 4096 bytes and 5 files with 8192 bytes give 15
            // files and 12288 bytes.
            table[size_t(worker)] = {files, bytes};
            const auto now = std::chrono::steady_clock::now();
            // The first report passes without the subtraction, which would overflow with the
            // smallest time point.
            if (lastReport != std::chrono::steady_clock::time_point::min() &&
                now - lastReport <= std::chrono::milliseconds(150))
                return;
            lastReport = now;
            for (const auto& row : table) {
                sumFiles += row.first;
                sumBytes += row.second;
            }
        }
        // Called after the lock is released, so a slow receiver does not block the other workers'
        // updates.
        if (onProgress) onProgress(ScanProgress{sumFiles, sumBytes, QString::fromUtf8(current)});
    };

    DirectoryWalk walk(home, fullAccess, interest, tables);
    walk.run(jobs, progress);

    // Folders refused during planning were noted in a fixed order and stay in front; only those
    // added by the workers need sorting.
    const qsizetype plannedDenied = denied.size();
    for (auto& worker : workers) {
        mergeFrom(std::move(*worker));
        // Frees each worker once merged, so the tables do not all stay in memory until the end.
        worker.reset();
    }
    // Which worker walked what depends on timing; path order keeps results repeatable.
    std::stable_sort(artifacts.begin(), artifacts.end(),
                     [](const Artifact& a, const Artifact& b) { return a.path < b.path; });
    sortByPath(largeFiles);
    sortByPath(installers);
    sortByPath(gitTempPacks);
    alternates.sort();
    std::sort(denied.begin() + plannedDenied, denied.end());

    // A split folder's total: its own blocks and files, its split subfolders and
    // the walked ones.
    std::function<qint64(FolderNode&)> total = [&](FolderNode& dir) {
        qint64 sum = dir.size;
        // Files are passed over because their blocks are already in dir.size. With 12288 bytes of
        // its own, a walked subfolder of 20480 and a split one of 4096, the total is 36864. Each
        // split folder is totalled once; a second pass would add its subfolders again.
        for (const FolderNodePtr& child : std::as_const(dir.children))
            if (!child->isFile) sum += planned.contains(child.get()) ? total(*child) : child->size;
        dir.size = sum;
        // Catalogue folders that were split get their size here, as their totals are not known
        // earlier. The path is built only when there is something to look up.
        if (!interest.isEmpty()) {
            const QString path = dir.path();
            if (interest.contains(path)) sizes[path] = sum;
        }
        return sum;
    };
    homeSize = total(*measured);

    // The closing report goes out regardless of the time limit and gives the final home size in
    // place of the sum of the rows.
    qint64 files = 0;
    for (const auto& row : table)
        files += row.first;
    if (onProgress) onProgress(ScanProgress{files, homeSize, QStringLiteral("Finishing up…")});
}

ScanResult DiskScanner::run(const ProgressCallback& onProgress) {
    const auto start = std::chrono::steady_clock::now();
    began = TrashedFiles::scanStart();
    expandCatalog();
    walkHomeInParallel(onProgress);

    // Paths outside home, each measured and counted once even when several
    // locations name it; home itself was just walked.
    qint64 outside = 0;
    const QString below = home + QLatin1Char('/');
    for (auto it = expanded.cbegin(); it != expanded.cend(); ++it)
        for (const QString& path : it.value()) {
            // Paths below home belong to the walk, even when it recorded no size for them.
            if (path.startsWith(below) || sizes.contains(path)) continue;
            if (path == home) {
                // Recorded but not added to outside, since homeSize enters scannedBytes separately
                // below.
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
    // Free space is what ordinary users can still fill, without the blocks reserved for root. If
    // the call fails, both volume fields keep their defaults.
    if (statvfs(PathUtil::encodeName(home).constData(), &vfs) == 0) {
        result.volumeTotal = qint64(vfs.f_blocks) * qint64(vfs.f_frsize);
        result.volumeFree = qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
    }
    result.scannedBytes = outside + homeSize;
    result.deniedPaths = denied;
    result.alternates = alternates;
    result.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.date = Clock::now();
    result.began = began;
    return result;
}
