// The cleanup session: opened for confirmation, run task by task on one
// background task, and the result corrected after each clean.

#include "app/AppModel.h"

#include "app/BackgroundTask.h"
#include "inspectors/EntryGate.h"
#include "model/PathUtil.h"
#include "platform/MountTable.h"

namespace {

constexpr qint64 smallestItem = 1'000'000;

QString joinedEntryIDs(const QList<CleanupEntry>& entries) {
    QStringList ids;
    for (const CleanupEntry& e : entries)
        ids.append(e.id());
    return ids.join(QLatin1Char('|'));
}

// The places of an item on disk, which can be measured again: not the blocked
// entries, which are never cleaned, nor those that name what a tool keeps
// elsewhere (a container, an image).
QStringList measurablePaths(const CleanupItem& item) {
    QStringList paths;
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked && entry.path.startsWith(QLatin1Char('/'))) paths.append(entry.path);
    return paths;
}

// The places whose size now still says what they hold: not one that is, or is
// reached through, a link below home, nor one with a file system mounted at or
// below it. Their bytes lie elsewhere or hidden, not gone.
QStringList stillMeasurable(const QStringList& paths, const QString& home) {
    QStringList kept;
    const std::optional<MountTable> mounts = MountTable::read();
    for (const QString& path : paths)
        if (EntryGate::admits(path, home) && !MountTable::refusal(mounts, path)) kept.append(path);
    return kept;
}

// What an entry lost, by the size measured after the clean; nothing for one
// that was not measured.
std::optional<qint64> lostBy(const CleanupEntry& entry, const QHash<QString, qint64>& measured) {
    const auto after = measured.constFind(entry.path);
    if (after == measured.cend()) return std::nullopt;
    return qMax<qint64>(entry.size - *after, 0);
}

// What a clean freed: what its measured places lost, and the whole size of the
// entries that could not be measured. Nothing when none was measured: the
// item's size then stands for it.
std::optional<qint64> freedSize(const CleanupItem& item, const QHash<QString, qint64>& measured) {
    if (measured.isEmpty()) return std::nullopt;
    qint64 freed = 0;
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked) freed += lostBy(entry, measured).value_or(entry.size);
    return freed;
}

} // namespace

void AppModel::beginCleanup(const QList<CleanupItem>& items) {
    assertMainThread();
    if (items.isEmpty() || deleting_ || (session_ && session_->phase == CleanupSession::Phase::running))
        return;
    CleanupSession next;
    for (const CleanupItem& item : items)
        next.tasks.append(CleanupTask{item,
                                      item.command && item.command->isManual() ? CleanupTask::Status::manual
                                                                               : CleanupTask::Status::pending,
                                      QString()});
    session_ = next;
    emit sessionChanged();
}

void AppModel::runCleanup() {
    assertMainThread();
    if (!session_ || session_->phase != CleanupSession::Phase::confirm || deleting_) return;
    const QString home = PathUtil::home();
    session_->phase = CleanupSession::Phase::running;
    session_->freeBefore = svc.volumeFree ? svc.volumeFree(home) : 0;
    emit sessionChanged();

    struct Job {
        qsizetype position;
        CleanupItem item;
        QStringList lines;
    };
    QList<Job> jobs;
    for (qsizetype i = 0; i < session_->tasks.size(); ++i) {
        const CleanupTask& task = session_->tasks.at(i);
        // The lines are fixed now, before anything runs.
        if (task.status == CleanupTask::Status::pending) jobs.append({i, task.item, commandLines(task.item)});
    }

    const QUuid sessionID = session_->id;
    const auto sessionTask = [sessionID](AppModel* model, qsizetype position) -> CleanupTask* {
        if (!model->session_ || model->session_->id != sessionID) return nullptr;
        if (position >= model->session_->tasks.size()) return nullptr;
        return &model->session_->tasks[position];
    };
    const quint64 scan = generation;
    BackgroundTask::start([main = mainThread, self = this, clean = svc.clean, volumeFree = svc.volumeFree,
                           quickSizes = svc.quickSizes, linkedElsewhere = svc.linkedElsewhere, jobs, home,
                           sessionTask, sessionID, scan] {
        for (const Job& job : jobs) {
            // With the model or the program gone, nothing further is started; the
            // step under way when that happened ran to its end.
            if (!main.alive() || BackgroundTask::stopping()) return;
            main.post([=] {
                if (CleanupTask* task = sessionTask(self, job.position)) {
                    task->status = CleanupTask::Status::running;
                    emit self->sessionChanged();
                }
            });
            // A file with another hard link outside the places stays on the
            // disk: what frees nothing is found before the places go.
            const bool deletes = job.item.removesPaths() && !job.item.moveToTrash;
            const qint64 keptByLinks =
                deletes && linkedElsewhere ? linkedElsewhere(measurablePaths(job.item)) : 0;
            const Shell::RunResult outcome =
                clean ? clean(job.item, job.lines) : Shell::RunResult{false, QString()};
            // Only a removal of whole paths is sure to leave nothing: a folder
            // whose contents went stays with its own blocks, a tool empties what
            // it chooses, a failed step may have removed a part. What is left is
            // measured now, so that the corrected sizes agree with the disk.
            QHash<QString, qint64> measured;
            std::optional<qint64> freed;
            const bool wholePaths = job.item.removesPaths() && !job.item.contentsOnly;
            if ((!outcome.ok || !wholePaths) && quickSizes) {
                const QStringList paths = stillMeasurable(measurablePaths(job.item), home);
                const QList<qint64> sizes = quickSizes(paths);
                for (qsizetype i = 0; i < paths.size() && i < sizes.size(); ++i)
                    measured.insert(paths.at(i), sizes.at(i));
                freed = freedSize(job.item, measured);
            }
            if (outcome.ok && keptByLinks > 0)
                freed = qMax<qint64>(freed.value_or(job.item.size) - keptByLinks, 0);
            main.post([=] {
                if (CleanupTask* task = sessionTask(self, job.position)) {
                    task->status = outcome.ok ? CleanupTask::Status::done : CleanupTask::Status::failed;
                    task->output = outcome.output;
                    task->freed = freed;
                    emit self->sessionChanged();
                }
                if (outcome.ok)
                    self->applyCleaned(job.item, scan, measured);
                else
                    self->remeasure(job.item, scan, measured);
            });
        }
        if (!main.alive() || BackgroundTask::stopping()) return;
        const qint64 free = volumeFree ? volumeFree(home) : 0;
        main.post([=] {
            if (self->session_ && self->session_->id == sessionID) {
                self->session_->freeAfter = free;
                self->session_->phase = CleanupSession::Phase::finished;
                emit self->sessionChanged();
            }
            // A reading of the disk, true of whichever result is shown.
            if (self->result_) {
                self->result_->volumeFree = free;
                emit self->resultChanged();
            }
        });
    });
}

qsizetype AppModel::resultItemFor(const CleanupItem& cleaned, bool& whole) const {
    // A sub-selection is known by its parent, not by a "#" in its id: an item's
    // own id may hold one.
    const QList<CleanupItem>& items = result_->items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).id == cleaned.id) {
            whole = true;
            return i;
        }
    }
    whole = false;
    const QString picked = joinedEntryIDs(cleaned.entries);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (cleaned.id == items.at(i).id + QLatin1Char('#') + picked) return i;
    return -1;
}

void AppModel::applyCleaned(const CleanupItem& item, quint64 scan, const QHash<QString, qint64>& measured) {
    assertMainThread();
    if (!result_) return;
    const Gone gone = item.moveToTrash ? Gone::trashed : Gone::deleted;
    if (!isCurrentScan(scan)) {
        // A newer scan walked the disk while this clean ran, before or after
        // these paths went: the older sizes say nothing about it, and its items
        // are its own measurement. Only the cleaned paths it still lists come out.
        if (item.removesPaths())
            for (const CleanupEntry& entry : item.entries)
                if (!entry.blocked)
                    takeOutListed(entry.path, item.contentsOnly, measured.value(entry.path), gone);
        return;
    }
    if (item.removesPaths() && !item.contentsOnly) {
        for (const CleanupEntry& entry : item.entries)
            if (!entry.blocked) takeOut(entry.path, entry.size, false, false, gone);
    } else {
        // A folder whose contents went stays; a tool's places lose what it
        // emptied, and one it removed goes (unmeasured, the tree waits for a rescan).
        for (const CleanupEntry& entry : item.entries) {
            if (entry.blocked) continue;
            const std::optional<qint64> lost = lostBy(entry, measured);
            if (item.removesPaths())
                lowerTree(entry.path, lost.value_or(entry.size), true, gone);
            else if (lost && *lost > 0)
                lowerTree(entry.path, *lost, measured.value(entry.path) > 0, gone);
        }
        emit resultChanged();
        emit modelChanged();
    }

    QList<CleanupItem>& items = result_->items;
    bool isWholeItem = false;
    const qsizetype parent = resultItemFor(item, isWholeItem);
    if (parent >= 0 && !isWholeItem) {
        CleanupItem& whole = items[parent];
        QSet<QString> cleaned;
        for (const CleanupEntry& e : item.entries)
            cleaned.insert(e.id());
        whole.entries.removeIf([&](const CleanupEntry& e) { return cleaned.contains(e.id()); });
        whole.size -= item.size;
        if (whole.entries.isEmpty() || whole.size < smallestItem) {
            const QString id = whole.id;
            items.removeAt(parent);
            emit resultChanged();
            if (selection_.remove(id)) emit selectionChanged();
        } else {
            emit resultChanged();
        }
        return;
    }

    items.removeIf([&](const CleanupItem& i) { return i.id == item.id; });
    emit resultChanged();
    if (selection_.remove(item.id)) emit selectionChanged();
}

void AppModel::remeasure(const CleanupItem& item, quint64 scan, const QHash<QString, qint64>& measured) {
    assertMainThread();
    // A newer scan measured the disk itself.
    if (!isCurrentScan(scan) || measured.isEmpty()) return;
    const Gone gone = item.moveToTrash ? Gone::trashed : Gone::deleted;
    bool whole = false;
    const qsizetype at = resultItemFor(item, whole);
    qint64 lostInAll = 0;
    for (const CleanupEntry& entry : item.entries) {
        const std::optional<qint64> lost = lostBy(entry, measured);
        if (!lost || *lost == 0) continue;
        const bool folderStays = item.contentsOnly || measured.value(entry.path) > 0;
        lowerTree(entry.path, *lost, folderStays, gone);
        lostInAll += *lost;
        if (at < 0) continue;
        QList<CleanupEntry>& listed = result_->items[at].entries;
        if (!folderStays) {
            listed.removeIf([&](const CleanupEntry& e) { return e.id() == entry.id(); });
            continue;
        }
        for (CleanupEntry& e : listed)
            if (e.id() == entry.id()) e = e.shrunk(qMax<qint64>(e.size - *lost, 0));
    }
    if (lostInAll == 0) return;
    bool selectionChangedHere = false;
    if (at >= 0) {
        CleanupItem& listed = result_->items[at];
        listed.size = qMax<qint64>(listed.size - lostInAll, 0);
        if (listed.entries.isEmpty() || listed.size < smallestItem) {
            selectionChangedHere = selection_.remove(listed.id);
            result_->items.removeAt(at);
        }
    }
    emit resultChanged();
    if (selectionChangedHere) emit selectionChanged();
    emit modelChanged();
}
