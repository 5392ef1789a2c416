/*
 * Works out when a path was created and when its contents last changed. The walk keeps the newest
 * time it meets in `touched`, skipping generated folders, and shares one entry budget across all
 * levels, so a huge tree gives an answer from the part that was read.
 */
#include "scanner/DiskScanner.h"

#include "model/PathUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

// Generated or bulky folders that change without the user touching the project.
bool isIgnoredForActivity(std::string_view name) {
    static constexpr std::string_view ignored[] = {
        "node_modules",  ".git",     ".next",   ".turbo",    ".nuxt",   ".svelte-kit",
        ".parcel-cache", ".angular", ".expo",   "dist",      "build",   "out",
        "target",        ".venv",    "venv",    "Pods",      ".build",  ".cache",
        "coverage",      ".vercel",  ".claude", ".DS_Store", ".gradle", "DerivedData"};
    for (auto n : ignored)
        if (n == name) return true;
    return false;
}

struct ActivityWalk {
    int budget;
    qint64 touched = 0;

    void visit(const std::string& path, int depth) {
        if (budget <= 0) return;
        DIR* dir = opendir(path.c_str());
        if (!dir) return;
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == ".." || isIgnoredForActivity(name)) continue;
            // The budget is spent before the entry is read, so a budget of 3 examines two entries.
            // It breaks rather than returns so that closedir still runs.
            if (--budget <= 0) break;
            struct statx st;
            if (statx(dirfd(dir), entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MTIME | STATX_BTIME,
                      &st) != 0)
                continue;
            touched = std::max<qint64>(touched, st.stx_mtime.tv_sec);
            if (st.stx_mask & STATX_BTIME) touched = std::max<qint64>(touched, st.stx_btime.tv_sec);
            // The root is depth 0, so entries down to six levels below it are seen, with at most
            // six folders open at once.
            if (S_ISDIR(st.stx_mode) && depth < 5) visit(path + "/" + entry->d_name, depth + 1);
            if (budget <= 0) break;
        }
        closedir(dir);
    }
};

OptDate date(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

} // namespace

DiskScanner::ActivityDates DiskScanner::activityDates(const QString& path, int budget) {
    const std::string root = PathUtil::encodeName(path).toStdString();
    ActivityWalk walk{budget};
    OptDate created;
    struct statx st;
    if (statx(AT_FDCWD, root.c_str(), 0, STATX_TYPE | STATX_MTIME | STATX_BTIME, &st) == 0) {
        if (st.stx_mask & STATX_BTIME) created = date(st.stx_btime.tv_sec);
        // A folder's own time also moves when an ignored child is added or removed, so only a
        // plain file's counts.
        if (!S_ISDIR(st.stx_mode)) walk.touched = st.stx_mtime.tv_sec;
    }
    struct stat head;
    // The walk skips .git, so the log of HEAD moves is looked at separately, outside the budget.
    if (stat((root + "/.git/logs/HEAD").c_str(), &head) == 0)
        walk.touched = std::max<qint64>(walk.touched, head.st_mtim.tv_sec);
    walk.visit(root, 0);
    return {created, walk.touched >= 1 ? date(walk.touched) : std::nullopt};
}
