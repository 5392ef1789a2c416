#pragma once

#include "model/Models.h"

#include <QUuid>

// One item of a cleanup and where it stands.
struct CleanupTask {
    enum class Status { pending, running, done, failed, manual };

    CleanupItem item;
    Status status = Status::pending;
    QString output; // the last lines of the tool output, or the error lines
    // What the task freed, measured on disk before and after it ran; absent when
    // none of its places could be measured (a tool's containers, images).
    std::optional<qint64> freed;
    // What it moved into the Trash, measured the same way; never freed.
    qint64 movedToTrash = 0;

    const QString& id() const { return item.id; }
    // What the task counts as freed once it ran: the measured figure, else the
    // item's size when it was done, else nothing.
    qint64 freedBytes() const;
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
    qint64 cleaned() const;              // what the tasks that ran freed, failed ones too
    qint64 trashed() const;              // what the tasks that ran moved into the Trash
    bool needsRescan() const;            // a done task ran a tool, so the tree is stale
};
