/*
 * Adds up the blocks of files that also have hard links outside the given paths, so that space
 * stays in use when those paths go. One physical walk counts the links it meets per device and
 * inode, and the link count from stat then tells whether some were not met.
 */
#include "scanner/DiskScanner.h"

#include "model/PathUtil.h"

#include <fts.h>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace {

struct Inode {
    dev_t dev;
    ino_t ino;
    bool operator==(const Inode&) const = default;
};
struct InodeHash {
    size_t operator()(const Inode& i) const { return size_t(i.ino * 0x9E3779B97F4A7C15ULL ^ i.dev); }
};
struct Links {
    nlink_t total = 0; // as the file says
    nlink_t seen = 0;  // met below the paths
    qint64 bytes = 0;
};

} // namespace

qint64 DiskScanner::linkedElsewhere(const QStringList& paths) {
    // fts_read of a walk opened on no path at all reads freed state.
    if (paths.isEmpty()) return 0;
    std::vector<QByteArray> names;
    for (const QString& path : paths)
        names.push_back(PathUtil::encodeName(path));
    // These pointers lead into names, which must stay unchanged while the walk is open.
    std::vector<char*> roots;
    for (QByteArray& name : names)
        roots.push_back(name.data());
    roots.push_back(nullptr);
    FTS* walk = ::fts_open(roots.data(), FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
    if (!walk) return 0;
    std::unordered_map<Inode, Links, InodeHash> linked;
    while (const FTSENT* entry = ::fts_read(walk)) {
        if (entry->fts_info != FTS_F && entry->fts_info != FTS_SL && entry->fts_info != FTS_DEFAULT) continue;
        const struct stat* st = entry->fts_statp;
        if (!st || st->st_nlink <= 1) continue;
        Links& links = linked[Inode{st->st_dev, st->st_ino}];
        links.total = st->st_nlink;
        links.bytes = qint64(st->st_blocks) * 512;
        ++links.seen;
    }
    ::fts_close(walk);
    qint64 bytes = 0;
    // With 3 links, 2 of them met, and 8 blocks, 4096 bytes are added once; with all 3 met,
    // nothing.
    for (const auto& [inode, links] : linked)
        if (links.seen < links.total) bytes += links.bytes;
    return bytes;
}
