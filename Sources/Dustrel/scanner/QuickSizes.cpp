/*
 * Measures the given paths in parallel, each on its own: a file by its blocks, a folder by a
 * separate walk. Sizes come back in the order of the paths, with 0 where lstat fails.
 */
#include "scanner/DirectoryWalk.h"
#include "scanner/DiskScanner.h"
#include "scanner/SizeOrder.h"

#include "model/PathUtil.h"

#include <sys/stat.h>

namespace {

qint64 sizeOf(const QString& path) {
    struct stat st;
    if (lstat(PathUtil::encodeName(path).constData(), &st) != 0) return 0;
    if (!S_ISDIR(st.st_mode)) return qint64(st.st_blocks) * 512;
    // One walker per path, so a hard link counts once within that path.
    DiskScanner scanner(QString(), true, Rules{});
    DirectoryWalk walk(QString(), true, {}, {&scanner});
    walk.setSharing(false);
    const FolderNodePtr folder = FolderNode::make(path, QString(), 0, false);
    // The node starts at 0, so the folder's own blocks go in with the job.
    walk.run({DirectoryWalk::Job{folder.get(), 99, false, true, qint64(st.st_blocks) * 512}}, {});
    return folder->size;
}

} // namespace

QList<qint64> DiskScanner::quickSizes(const QStringList& paths) {
    QList<qint64> result(paths.size(), 0);
    parallelFor(paths.size(), loopThreads(), [&](qsizetype i) { result[i] = sizeOf(paths[i]); });
    return result;
}
