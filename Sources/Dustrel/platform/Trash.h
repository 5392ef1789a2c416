#pragma once

#include "model/Models.h"
#include "model/Shell.h"

#include <QDateTime>
#include <QString>

// The freedesktop.org desktop Trash shared with file managers: a file on the file
// system of the user's data folder goes to $XDG_DATA_HOME/Trash (by default
// ~/.local/share/Trash), one on another file system to that volume's
// "$topdir/.Trash/$uid" when the administrator made one, else "$topdir/.Trash-$uid".
// The ".trashinfo" record is created exclusively before the move, and nothing
// already in the Trash is ever overwritten. Nothing is ever copied: a file that
// cannot be renamed into a Trash stays where it is, and so does one with a
// mount point at or below it or a link on its way below home: the name is
// renamed out of its folder as held (ParentFolder) when the move starts.
namespace Trash {
// Moves `path` to the Trash; `output` holds the reason when it fails. Paths are
// handled as bytes (PathUtil::encodeName), so a name that is not UTF-8 still works.
Shell::RunResult moveToTrash(const QString& path);

// The home Trash folder: $XDG_DATA_HOME/Trash when that variable holds an
// absolute path, else the home folder followed by "/.local/share/Trash".
QString homeTrash();

// The contents of a ".trashinfo" record for the original path (absolute, or
// relative to the top folder of a volume's Trash) deleted at `deletedAt`.
QByteArray infoRecord(const QByteArray& originalPath, const QDateTime& deletedAt);

// For zsh text that empties the Trash of what a scan measured there: the
// definitions of a function that runs a command only while a trashed file is
// the one the scan measured (the same device and inode, nothing in it changed
// since the scan began, its record as the scan read it) and of one that
// removes it and then its record; and the line that removes one file so.
QString shellFunction();
QString shellRemoval(const QString& path, const TrashedFile& trashed);
} // namespace Trash
