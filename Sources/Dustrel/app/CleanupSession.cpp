/*
 * Works out a cleanup's totals and whether a rescan is due from the task list at each call;
 * nothing is cached, so the results follow every status change.
 */
#include "app/CleanupSession.h"

QList<CleanupTask> CleanupSession::runnable() const {
    QList<CleanupTask> list;
    for (const CleanupTask& task : tasks)
        if (task.status != CleanupTask::Status::manual) list.append(task);
    return list;
}

qint64 CleanupSession::total() const {
    qint64 sum = 0;
    for (const CleanupTask& task : runnable())
        sum += task.item.size;
    return sum;
}

qint64 CleanupTask::freedBytes() const {
    if (status != Status::done && status != Status::failed) return 0;
    // Without a measurement, a done task of 500 bytes counts 500 and a failed one 0; a measured
    // figure wins for both, even when it is 0.
    return freed.value_or(status == Status::done ? item.size : 0);
}

qint64 CleanupSession::cleaned() const {
    qint64 sum = 0;
    for (const CleanupTask& task : tasks)
        sum += task.freedBytes();
    return sum;
}

qint64 CleanupSession::trashed() const {
    qint64 sum = 0;
    for (const CleanupTask& task : tasks)
        sum += task.movedToTrash;
    return sum;
}

bool CleanupSession::needsRescan() const {
    for (const CleanupTask& task : tasks) {
        if (task.status != CleanupTask::Status::done) continue;
        // A command on the item counts whatever its text, while an entry's command counts only if
        // it does not begin with rm -rf.
        if (task.item.command) return true;
        // Blocked entries count too: what they would run says what kind of item it is.
        for (const CleanupEntry& entry : task.item.entries)
            if (entry.command && !entry.command->startsWith(QLatin1String("rm -rf"))) return true;
    }
    return false;
}
