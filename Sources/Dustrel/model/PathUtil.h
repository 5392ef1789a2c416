#pragma once

#include <QString>
#include <QStringList>

namespace PathUtil {
// The user's home folder ($HOME), without a trailing slash.
QString home();
// The path with the home folder written "~".
QString abbreviate(const QString& path);
// The deepest folder that holds every path.
QString commonAncestor(const QStringList& paths);
// Shows the path (or its nearest existing ancestor) in the file manager.
void reveal(const QString& path);
} // namespace PathUtil
