/*
 * Drops the places that the entry gate or the mount table refuses, then sizes the rest in a single
 * call.
 */
#include "app/PlaceSizes.h"

#include "inspectors/EntryGate.h"
#include "platform/MountTable.h"

QHash<QString, qint64> PlaceSizes::measure(const QStringList& places, const QString& home,
                                           const Sizer& sizes) {
    QHash<QString, qint64> measured;
    if (!sizes || places.isEmpty()) return measured;
    QStringList kept;
    const std::optional<MountTable> mounts = MountTable::read();
    for (const QString& path : places)
        if (EntryGate::admits(path, home) && !MountTable::refusal(mounts, path)) kept.append(path);
    if (kept.isEmpty()) return measured;
    const QList<qint64> found = sizes(kept);
    // Sizes belong to paths by position; a path beyond a shorter answer stays absent, which
    // differs from a measured 0.
    for (qsizetype i = 0; i < kept.size() && i < found.size(); ++i)
        measured.insert(kept.at(i), found.at(i));
    return measured;
}
