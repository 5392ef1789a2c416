#pragma once

#include <QHash>
#include <QStringList>
#include <functional>

// Measures places on the disk as they are now, for the figures of a removal.
namespace PlaceSizes {

using Sizer = std::function<QList<qint64>(const QStringList& paths)>;

// The sizes of the places whose size still says what they hold: not one that
// is, or is reached through, a link below home, nor one with a file system
// mounted at or below it (their bytes lie elsewhere or hidden, not gone), and
// none at all when the mount table cannot be read. A place that is not there
// measures 0.
QHash<QString, qint64> measure(const QStringList& places, const QString& home, const Sizer& sizes);

} // namespace PlaceSizes
