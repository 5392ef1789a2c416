#pragma once

#include "model/Models.h"

#include <QStringList>

// The explorer's position as folder paths, so it survives a new folder tree.
namespace FolderTrail {

// The paths of the trail's nodes, outermost first.
QStringList paths(const QList<FolderNodePtr>& trail);

// Walks down from `root` along `paths`, taking at each level the first child
// with the next path; stops at the first path that is not found. The nodes
// found, outermost first (the root itself is never part of it).
QList<FolderNodePtr> rebuild(const FolderNodePtr& root, const QStringList& paths);

// The part of `trail` that still hangs in the tree below `root`: it ends before
// the first node that the node above it (the root for the first) no longer
// lists, so it leads to the nearest folder that is still there.
QList<FolderNodePtr> attached(const FolderNodePtr& root, const QList<FolderNodePtr>& trail);

} // namespace FolderTrail
