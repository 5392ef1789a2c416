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

} // namespace FolderTrail
