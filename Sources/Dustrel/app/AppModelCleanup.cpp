// The cleanup session: opened for confirmation, run task by task on one
// background task, and the result corrected after each clean.

#include "app/AppModel.h"

#include "app/BackgroundTask.h"
#include "app/PlaceSizes.h"
#include "model/PathUtil.h"

namespace {

constexpr qint64 smallestItem = 1'000'000;

QString joinedEntryIDs(const QList<CleanupEntry>& entries) {
    QStringList ids;
    for (const CleanupEntry& e : entries)
        ids.append(e.id());
    return ids.join(QLatin1Char('|'));
}

// The places of an item whose files a hard link may keep: its entries'
// places measured in `measured` (the Trash records have no other links).
QStringList linkablePlaces(const CleanupItem& item, const QHash<QString, qint64>& measured) {
    QStringList paths;
    for (const CleanupEntry& entry : item.entries)
        if (!entry.blocked && measured.value(entry.path) > 0) paths.append(entry.path);
    paths.removeDuplicates();
    return paths;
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
            // Every task, failed or not, is measured before and after it runs: a
            // failed step may have removed a part, a tool empties what it chooses,
            // a folder whose contents went stays with its own blocks, and a file
            // with another hard link outside the places stays on the disk.
            const auto linked = [&](const QHash<QString, qint64>& measured) -> qint64 {
                if (job.item.moveToTrash || !linkedElsewhere) return 0;
                const QStringList paths = linkablePlaces(job.item, measured);
                return paths.isEmpty() ? 0 : linkedElsewhere(paths);
            };
            TaskMeasure measure;
            measure.before = PlaceSizes::measure(TaskMeasure::placesOf(job.item), home, quickSizes);
            measure.linkedBefore = linked(measure.before);
            const Shell::RunResult outcome =
                clean ? clean(job.item, job.lines) : Shell::RunResult{false, QString()};
            measure.after = PlaceSizes::measure(measure.before.keys(), home, quickSizes);
            measure.linkedAfter = linked(measure.after);
            main.post([=] {
                if (CleanupTask* task = sessionTask(self, job.position)) {
                    task->status = outcome.ok ? CleanupTask::Status::done : CleanupTask::Status::failed;
                    task->output = outcome.output;
                    task->freed = measure.freed(job.item);
                    task->movedToTrash = measure.movedToTrash(job.item);
                    emit self->sessionChanged();
                }
                if (outcome.ok)
                    self->applyCleaned(job.item, scan, measure);
                else
                    self->remeasure(job.item, scan, measure);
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

bool AppModel::lowerMeasured(const CleanupItem& item, const TaskMeasure& measure) {
    const Gone gone = item.moveToTrash ? Gone::trashed : Gone::deleted;
    bool lowered = false;
    // Each place loses what it lost, a Trash record under the records' folder;
    // a place with nothing left goes, unless the item empties folders.
    for (const QString& place : TaskMeasure::placesOf(item)) {
        const std::optional<qint64> lost = measure.lost(place);
        if (!lost || *lost == 0) continue;
        lowerTree(place, *lost, item.contentsOnly || measure.stays(place), gone);
        lowered = true;
    }
    return lowered;
}

void AppModel::applyCleaned(const CleanupItem& item, quint64 scan, const TaskMeasure& measure) {
    assertMainThread();
    if (!result_) return;
    if (!isCurrentScan(scan)) {
        // A newer scan walked the disk while this clean ran, before or after
        // these paths went: the older sizes say nothing about it, and its items
        // are its own measurement. Only the cleaned paths it still lists come out.
        const Gone gone = item.moveToTrash ? Gone::trashed : Gone::deleted;
        if (item.removesPaths())
            for (const CleanupEntry& entry : item.entries)
                if (!entry.blocked)
                    takeOutListed(entry.path, item.contentsOnly, measure.after.value(entry.path), gone);
        return;
    }
    if (lowerMeasured(item, measure)) {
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

void AppModel::remeasure(const CleanupItem& item, quint64 scan, const TaskMeasure& measure) {
    assertMainThread();
    // A newer scan measured the disk itself.
    if (!isCurrentScan(scan)) return;
    const bool lowered = lowerMeasured(item, measure);
    bool whole = false;
    const qsizetype at = resultItemFor(item, whole);
    qint64 lostInAll = 0;
    for (const CleanupEntry& entry : item.entries) {
        if (entry.blocked) continue;
        const std::optional<qint64> lost = measure.lostBy(entry);
        if (!lost || *lost == 0) continue;
        lostInAll += *lost;
        if (at < 0) continue;
        QList<CleanupEntry>& listed = result_->items[at].entries;
        if (!item.contentsOnly && !measure.stays(entry.path)) {
            listed.removeIf([&](const CleanupEntry& e) { return e.id() == entry.id(); });
            continue;
        }
        for (CleanupEntry& e : listed)
            if (e.id() == entry.id()) e = e.shrunk(qMax<qint64>(e.size - *lost, 0));
    }
    if (!lowered && lostInAll == 0) return;
    bool selectionChangedHere = false;
    if (at >= 0 && lostInAll > 0) {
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
