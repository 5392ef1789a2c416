#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace PathUtil {
// The user's home folder ($HOME), without a trailing slash; read once.
QString home();
// The path with the home folder written "~".
QString abbreviate(const QString& path);
// The deepest folder that holds every path.
QString commonAncestor(const QStringList& paths);
// Shows the path (or its nearest existing ancestor) in the file manager.
void reveal(const QString& path);

// The text after the last "/" (the whole path when there is none).
inline QString lastComponent(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
// The text before the last "/" ("/" for a path directly under the root, empty
// when there is no "/").
QString parentPath(const QString& path);
// The path itself or its nearest ancestor for which `exists` holds; "/" at the
// top, and the empty text for a relative path none of whose ancestors exists.
QString nearestExisting(const QString& path, const std::function<bool(const QString&)>& exists);

// File names are bytes. A path is held as text with every byte that is not part
// of valid UTF-8 written as the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF),
// so the exact name survives to the cleanup: toBytes(fromBytes(b)) == b.
QString fromBytes(const QByteArray& bytes);
QByteArray toBytes(const QString& path);
} // namespace PathUtil
