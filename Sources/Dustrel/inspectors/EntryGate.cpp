#include "inspectors/EntryGate.h"

#include "inspectors/FolderListing.h"
#include "model/RulesPolicy.h"

namespace {

bool isPlainSpelling(const QString& path) {
    for (const QString& piece : path.mid(1).split(QLatin1Char('/')))
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String("..")) return false;
    return true;
}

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
    if (!isPlainSpelling(path)) return false;
    // Home itself and the folders above it are never offered.
    if (path == QLatin1String("/") || path == home || home.startsWith(path + QLatin1Char('/'))) return false;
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
