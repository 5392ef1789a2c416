#pragma once

#include "model/Models.h"

#include <QHash>
#include <QStringList>
#include <optional>

// What the places of one cleanup task held on the disk right before it ran and
// right after, failed or not: the task's figures are the difference, never the
// sizes the scan once recorded (a file restored from the Trash meanwhile, or
// one a task left alone, went nowhere because of it).
struct TaskMeasure {
    // Sizes of the places that could be measured; a place missing from either
    // was not measured that time (a link or a mount now stands there).
    QHash<QString, qint64> before;
    QHash<QString, qint64> after;
    // Bytes below the places that another hard link outside them kept on the
    // disk, before and after: what left the places but stayed on the disk.
    qint64 linkedBefore = 0;
    qint64 linkedAfter = 0;

    // The places of an item to measure: its entries that are paths and not
    // blocked, then the Trash records of its files in the Trash.
    static QStringList placesOf(const CleanupItem& item);

    // What `path` lost; nothing when it was not measured both times.
    std::optional<qint64> lost(const QString& path) const;
    // What an entry lost: its place and, for a file in the Trash, its record.
    std::optional<qint64> lostBy(const CleanupEntry& entry) const;
    // Whether something is still at `path` after the task.
    bool stays(const QString& path) const { return after.value(path) > 0; }

    // What the task freed on the disk: what its places lost, less what other
    // hard links keep. Nothing for a task none of whose places was measured;
    // 0 for Trash moves, which free nothing until the Trash is emptied.
    std::optional<qint64> freed(const CleanupItem& item) const;
    // What the task moved into the Trash.
    qint64 movedToTrash(const CleanupItem& item) const;

private:
    qint64 lostInAll(const CleanupItem& item) const;
};
