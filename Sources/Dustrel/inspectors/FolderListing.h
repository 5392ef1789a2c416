#pragma once

#include <QString>
#include <QStringList>

// What the inspectors read of a folder, by the names the file system holds: a
// name that is not UTF-8 keeps its bytes (PathUtil::decodeName), so a path
// built from it names the real file.
namespace FolderListing {

// What a path is on disk: the path itself, never what a link in its place
// points at. `unknown` is a path that could not be looked at.
enum class Kind { missing, unknown, file, folder, link, mountPoint };
Kind kind(const QString& path);

// The names in `folder`, "." and ".." left out, in no particular order; empty
// when it cannot be listed.
QStringList names(const QString& folder);

// Whether the path exists, links followed.
bool exists(const QString& path);

// Whether the path is a folder, links followed.
bool isFolder(const QString& path);

} // namespace FolderListing
