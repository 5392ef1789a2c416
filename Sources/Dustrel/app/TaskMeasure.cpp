/*
 * Compares the sizes taken before and after a task to tell what its places lost, then books that
 * loss either as freed or as moved to the Trash, depending on the item. Both maps must be filled
 * for the places from placesOf, since a place missing from one counts as 0 in the sums.
 */
#include "app/TaskMeasure.h"

QStringList TaskMeasure::placesOf(const CleanupItem& item) {
    QStringList places;
    // Not the blocked entries, which are never cleaned, nor those that name what
    // a tool keeps elsewhere (a container, an image).
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked && entry.path.startsWith(QLatin1Char('/'))) places.append(entry.path);
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked && entry.trashed && !entry.trashed->info.isEmpty())
            places.append(entry.trashed->info);
    // Two entries of one place lose its bytes once.
    places.removeDuplicates();
    return places;
}

std::optional<qint64> TaskMeasure::lost(const QString& path) const {
    const auto was = before.constFind(path);
    const auto is = after.constFind(path);
    if (was == before.cend() || is == after.cend()) return std::nullopt;
    // A place that grew from 10 to 15 lost 0, so it cannot cancel another place's loss.
    return qMax<qint64>(*was - *is, 0);
}

std::optional<qint64> TaskMeasure::lostBy(const CleanupEntry& entry) const {
    std::optional<qint64> place = lost(entry.path);
    if (!entry.trashed || entry.trashed->info.isEmpty()) return place;
    const std::optional<qint64> record = lost(entry.trashed->info);
    // One measured half is enough; the other then adds 0.
    if (!place && !record) return std::nullopt;
    return place.value_or(0) + record.value_or(0);
}

qint64 TaskMeasure::lostInAll(const CleanupItem& item) const {
    qint64 sum = 0;
    for (const QString& place : placesOf(item))
        sum += lost(place).value_or(0);
    return sum;
}

std::optional<qint64> TaskMeasure::freed(const CleanupItem& item) const {
    if (item.moveToTrash) return 0;
    if (before.isEmpty()) return std::nullopt;
    // If the places lost 100 bytes and the linked bytes fell from 30 to 0, those 30 are still on
    // the disk and 70 were freed.
    const qint64 keptByLinks = qMax<qint64>(linkedBefore - linkedAfter, 0);
    return qMax<qint64>(lostInAll(item) - keptByLinks, 0);
}

qint64 TaskMeasure::movedToTrash(const CleanupItem& item) const {
    return item.moveToTrash ? lostInAll(item) : 0;
}
