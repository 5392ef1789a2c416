#pragma once

#include "model/Models.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The Trash as the scan measures it: one entry per file in it, never the Trash
// folder itself, so that a cleanup removes what was measured and not what
// reached the Trash afterwards (a Trash move of the same cleanup, a file
// manager, another program).
namespace TrashedFiles {

// The DeletionDate of a ".trashinfo" record as written there, or an empty text.
QString deletionDate(const QByteArray& record);

// The files of the Trash folder `trash` (with "files" and "info" folders, else
// its children without records), each with its record and that record's date:
// those deleted before `began` (to the second below it, as records are written)
// and those without a record. A file whose record cannot be read or dated is
// left out. Sizes are the file's and its record's blocks together.
QList<CleanupEntry> measured(const QString& trash, const QDateTime& began);

} // namespace TrashedFiles
