#pragma once

#include "model/Models.h"

#include <QHash>

// Pieces of the folder tree that decide by sizes alone.
namespace FolderTree {

// Children largest first; equal sizes put folders before files, then go by name.
void sortChildren(FolderChildren& children);

// The category holding most bytes among the children; ties go to the earlier
// category in the catalogue's order.
Category dominantCategory(const QList<FolderNodePtr>& children);

// A catalogue key ("~", "~/…" or absolute) as a path below `home`.
QString resolveKey(const QString& key, const QString& home);

} // namespace FolderTree
