/*
 * Turns a trail of folder nodes into paths and back, and cuts a trail where the tree no longer
 * holds it. Rebuilding matches by path and so works on a new tree, while attached looks for the
 * very nodes of the trail.
 */
#include "app/FolderTrail.h"

QStringList FolderTrail::paths(const QList<FolderNodePtr>& trail) {
    QStringList list;
    for (const auto& node : trail)
        list.append(node->path());
    return list;
}

QList<FolderNodePtr> FolderTrail::rebuild(const FolderNodePtr& root, const QStringList& paths) {
    QList<FolderNodePtr> trail;
    FolderNodePtr node = root;
    for (const auto& path : paths) {
        if (!node) break;
        const FolderNodePtr next = node->childToward(path);
        // A node that only leads toward the path does not count, so a skipped level ends the
        // trail.
        if (!next || next->path() != path) break;
        trail.append(next);
        node = next;
    }
    return trail;
}

QList<FolderNodePtr> FolderTrail::attached(const FolderNodePtr& root, const QList<FolderNodePtr>& trail) {
    FolderNodePtr above = root;
    for (qsizetype i = 0; i < trail.size(); ++i) {
        if (!above || !above->children.contains(trail.at(i))) return trail.first(i);
        above = trail.at(i);
    }
    return trail;
}
