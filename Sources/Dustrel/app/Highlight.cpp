/*
 * Collects the marked paths and the folders above them into two sets, from which match answers by
 * lookups alone. The sets are filled only in the constructor, so a later change to items does not
 * reach them.
 */
#include "app/Highlight.h"

#include "model/PathUtil.h"

namespace {

const QLatin1String otherSuffix("/#other");

} // namespace

Highlight::Highlight(const QString& owner, const QList<CleanupItem>& items, Color color)
    : owner(owner), items(items), color(color) {
    for (const auto& item : items)
        for (const auto& entry : item.entries)
            paths.insert(entry.path);
    for (const auto& path : std::as_const(paths)) {
        // Stop at the first ancestor already known: everything above it is too.
        for (QString parent = PathUtil::parentPath(path); parent.size() > 1;
             parent = PathUtil::parentPath(parent)) {
            if (ancestors.contains(parent)) break;
            ancestors.insert(parent);
        }
    }
}

Highlight::Match Highlight::match(const QString& path) const {
    QString base = path;
    if (path.endsWith(otherSuffix)) {
        // With /a/b/c marked, /a/b/#other is partial; with only /a marked, the walk up from /a/b
        // below makes it full.
        base.chop(otherSuffix.size());
        // The small children of a folder that holds marked places.
        if (ancestors.contains(base)) return Match::partial;
    }
    // Runs before the ancestor test, so a folder that is marked and also holds another marked
    // place is full.
    if (base.size() > 1)
        for (QString at = base; at.size() >= 2; at = PathUtil::parentPath(at))
            if (paths.contains(at)) return Match::full;
    return ancestors.contains(path) ? Match::partial : Match::none;
}

bool isManualStep(const CleanupItem& item) {
    return item.command && item.command->isManual();
}
