#pragma once

#include "model/Models.h"

#include <QSet>

// Pieces of the project items that work on text alone.
namespace ProjectItems {

// Whether `path` may be a project root: below home, not a folder where people
// keep projects, not under Library or a hidden folder, not inside dependency
// or build folders, and not inside a catalogue path of `interest`.
bool isCandidate(const QString& path, const QString& home, const QSet<QString>& interest);

// "parent/name" for names that say nothing on their own, else the name.
QString title(const QString& root);

} // namespace ProjectItems
