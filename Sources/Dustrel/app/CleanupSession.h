#pragma once

#include "model/Models.h"

#include <QUuid>

// One item of a cleanup and where it stands.
struct CleanupTask {
    enum class Status { pending, running, done, failed, manual };

    CleanupItem item;
    Status status = Status::pending;
    QString output; // the last lines of the tool output, or the error lines
    // What the task emptied, measured on disk after it ran; absent when nothing
    // was measured, and then the item's size went with it.
    std::optional<qint64> freed;

    const QString& id() const { return item.id; }
};

// A cleanup: one task per item, confirmed, run, finished.
struct CleanupSession {
    enum class Phase { confirm, running, finished };

    QUuid id = QUuid::createUuid();
    QList<CleanupTask> tasks;
    Phase phase = Phase::confirm;
    qint64 freeBefore = 0;
    qint64 freeAfter = 0;

    QList<CleanupTask> runnable() const; // tasks that are not manual, in order
    qint64 total() const;                // item sizes of the runnable tasks
    qint64 cleaned() const;              // what the done tasks freed
    bool needsRescan() const;            // a done task ran a tool, so the tree is stale
};
