#pragma once

#include "model/Models.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The Trash as the scan measures it: one entry per file of its "files" folder,
// never the Trash folder itself nor its records, so that a cleanup removes what
// was measured and not what reached the Trash afterwards (a Trash move of the
// same cleanup, a file manager, another program).
//
// A file is known by its device and inode and by its change time: the kernel
// sets that time when a file is renamed into the Trash or anything in it
// changes, and no program can set it back. A record's DeletionDate is local
// time without a zone and says nothing of when the file came.
namespace TrashedFiles {

// The DeletionDate of a ".trashinfo" record as written there, its bytes kept
// (a byte that is not UTF-8 as PathUtil::decodeName keeps it) and white space
// left out, or an empty text.
QString deletionDate(const QByteArray& record);

// The moment a scan begins, on the clock the kernel stamps change times with:
// a file changed before the call has an earlier change time, one changed after
// it returns a later or equal one. Waits for the kernel's clock to pass the
// next millisecond, a few milliseconds at most.
QDateTime scanStart();

// The files of the "files" folder of the Trash folder `trash` changed last
// before `began`, each with its identity and its record's date (a file without
// a record counts too). A file whose record cannot be read or dated is left
// out; a Trash without a "files" folder has no entries. Sizes are the file's
// and its record's blocks together.
QList<CleanupEntry> measured(const QString& trash, const QDateTime& began);

// Why `path` may no longer be removed as the scan saw it: it, or anything in
// it, changed at or after `began`, a folder in it cannot be read, or it is not
// the file `seen` names (another device or inode). Nothing when it may go.
std::optional<QString> changedSince(const QString& path, const QDateTime& began,
                                    const std::optional<TrashedFile>& seen = std::nullopt);

// The same for a removal from the explorer of `path`, at or below the Trash
// folder `trash`, by the scan that began at `began` and measured `entries`
// there: what is looked at is the file of "files" that holds `path` (else
// `path` itself), and its identity when the scan measured it. Nothing for a
// path outside that Trash.
std::optional<QString> explorerRefusal(const QString& path, const QString& trash, const QDateTime& began,
                                       const QList<CleanupEntry>& entries);

} // namespace TrashedFiles
