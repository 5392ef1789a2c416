#include "inspectors/EntryGate.h"

#include "inspectors/FolderListing.h"
#include "model/PathUtil.h"
#include "model/RulesPolicy.h"

namespace {

// What one folder of the path (or the path itself) allows: nothing is there, so
// nothing can be reached through it (stop); it is a file or a folder (pass);
// it leads elsewhere or cannot be looked at (refuse).
enum class Step { stop, pass, refuse };

Step judge(const QString& path, bool mountPointAllowed) {
    switch (FolderListing::kind(path)) {
    case FolderListing::Kind::missing:
        return Step::stop;
    case FolderListing::Kind::file:
    case FolderListing::Kind::folder:
        return Step::pass;
    case FolderListing::Kind::mountPoint:
        return mountPointAllowed ? Step::pass : Step::refuse;
    case FolderListing::Kind::link:
    case FolderListing::Kind::unknown:
        break;
    }
    return Step::refuse;
}

} // namespace

bool EntryGate::admits(const QString& path, const QString& home) {
    if (!path.startsWith(QLatin1Char('/'))) return true;
    // A plain spelling, never home itself nor a folder above it.
    if (!PathUtil::isRemovableTarget(path, home)) return false;
    if (RulesPolicy::checkExpandedPath(path, home)) return false;
    const QString below = home + QLatin1Char('/');
    if (!path.startsWith(below)) return judge(path, true) != Step::refuse;
    // Each folder from the first one below home down to the path itself.
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), below.size());;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const Step step = judge(slash < 0 ? path : path.left(slash), false);
        if (step != Step::pass) return step == Step::stop;
        if (slash < 0) return true;
    }
}

QList<CleanupEntry> EntryGate::admitted(const QList<CleanupEntry>& entries, const QString& home) {
    QList<CleanupEntry> out;
    for (const CleanupEntry& entry : entries)
        if (admits(entry.path, home)) out.append(entry);
    return out;
}
