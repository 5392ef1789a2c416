#include "scanner/DirectoryWalk.h"
#include "scanner/DiskScanner.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {

qint64 sizeOf(const QString& path) {
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    if (!S_ISDIR(st.st_mode)) return qint64(st.st_blocks) * 512;
    // One walker per path, so a hard link counts once within that path.
    DiskScanner scanner(QString(), true, Rules{});
    DirectoryWalk walk(QString(), true, {}, {&scanner});
    walk.setSharing(false);
    walk.run({DirectoryWalk::Job{path, 99, false, true}}, {});
    return scanner.rootSizes.value(path);
}

} // namespace

QList<qint64> DiskScanner::quickSizes(const QStringList& paths) {
    QList<qint64> result(paths.size(), 0);
    if (paths.isEmpty()) return result;
    const int threads =
        int(std::min<qsizetype>(paths.size(), std::clamp(int(std::thread::hardware_concurrency()), 2, 8)));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < paths.size(); i = next++)
            result[i] = sizeOf(paths[i]);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    return result;
}
