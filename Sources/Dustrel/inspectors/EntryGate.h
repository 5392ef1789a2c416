#pragma once

#include "model/Models.h"

#include <QString>

// The checks every entry of an inspection passes before it is offered, the
// same the scan's own places pass: never private or protected, and below the
// home reached without a link and without leaving the home's volume.
namespace EntryGate {

// Whether `path` may be offered. A text that names no place on disk (a
// container, an image) is left to its command. Below `home`, no folder of the
// path and not the path itself may be a link or a mount point; elsewhere the
// path itself may not be a link. A spelling with ".", ".." or an empty
// component is refused, so that the text says what the disk holds. A path that
// is not there passes (nothing can be reached through it); one that cannot be
// looked at does not.
bool admits(const QString& path, const QString& home);

// The entries that `admits`, in their order.
QList<CleanupEntry> admitted(const QList<CleanupEntry>& entries, const QString& home);

} // namespace EntryGate
