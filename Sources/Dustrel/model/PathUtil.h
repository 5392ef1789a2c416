#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace PathUtil {
// File names are bytes, and not every name is UTF-8. A path read from the file
// system becomes text with each byte that is not part of valid UTF-8 kept as the
// lone surrogate U+DC80 + (byte - 0x80), which valid UTF-8 never yields; encoding
// turns those back into the bytes, so decode then encode gives the name itself.
// On valid UTF-8 both are plain UTF-8 conversions.
QString decodeName(QByteArrayView bytes);
QByteArray encodeName(const QString& path);
// The process's arguments (argument 0 included) as the kernel holds them, each
// decoded by decodeName: an operand that is not UTF-8 still names its file.
QStringList commandLine();
// Whether the text holds a byte kept by decodeName.
bool hasRawBytes(const QString& path);
// The byte kept by decodeName at index `i` of the text, -1 when there is none.
int rawByteAt(const QString& path, qsizetype i);

// The user's home folder ($HOME) in its plain form; read once.
QString home();
// An absolute path as the kernel reads it, written plainly: no empty or "."
// components and no trailing "/"; up to its last ".." the path is resolved on
// disk (a link before a ".." leads elsewhere than the text says). A relative
// text only loses its trailing slashes.
QString plainForm(const QString& path);
// The path with every link on it resolved (realpath), or nothing when that
// fails (errno tells why).
std::optional<QString> realPath(const QString& path);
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
// Whether the text can name a place to remove at all: an absolute path without
// ".", ".." or empty components or a NUL, that is neither "/" nor `home` nor a
// folder above it. Anything else would say one thing and reach another.
bool isRemovableTarget(const QString& path, const QString& home);
} // namespace PathUtil
