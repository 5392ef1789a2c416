// The cleanup session: opened for confirmation, run task by task on one
// background task, and the result corrected after each clean.

#include "app/AppModel.h"

#include "app/BackgroundTask.h"
#include "model/PathUtil.h"

namespace {

constexpr qint64 smallestItem = 1'000'000;

QString joinedEntryIDs(const QList<CleanupEntry>& entries) {
    QStringList ids;
    for (const CleanupEntry& e : entries)
        ids.append(e.id());
    return ids.join(QLatin1Char('|'));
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
                           quickSizes = svc.quickSizes, jobs, home, sessionTask, sessionID, scan] {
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
            const Shell::RunResult outcome =
                clean ? clean(job.item, job.lines) : Shell::RunResult{false, QString()};
            // A folder whose contents went stays, with its own blocks: measured
            // now, so that the corrected sizes agree with a scan of the disk.
            QHash<QString, qint64> kept;
            if (outcome.ok && job.item.contentsOnly && job.item.removesPaths() && quickSizes) {
                QStringList folders;
                for (const CleanupEntry& entry : job.item.entries)
                    if (!entry.blocked) folders.append(entry.path);
                const QList<qint64> sizes = quickSizes(folders);
                for (qsizetype i = 0; i < folders.size() && i < sizes.size(); ++i)
                    kept.insert(folders.at(i), sizes.at(i));
            }
            main.post([=] {
                if (CleanupTask* task = sessionTask(self, job.position)) {
                    task->status = outcome.ok ? CleanupTask::Status::done : CleanupTask::Status::failed;
                    task->output = outcome.output;
                    emit self->sessionChanged();
                }
                if (outcome.ok) self->applyCleaned(job.item, scan, kept);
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

void AppModel::applyCleaned(const CleanupItem& item, quint64 scan, const QHash<QString, qint64>& kept) {
    assertMainThread();
    if (!result_) return;
    if (!isCurrentScan(scan)) {
        // A newer scan walked the disk while this clean ran, before or after
        // these paths went: the older sizes say nothing about it, and its items
        // are its own measurement. Only the cleaned paths it still lists come out.
        if (item.removesPaths())
            for (const CleanupEntry& entry : item.entries)
                if (!entry.blocked) takeOutListed(entry.path, item.contentsOnly, kept.value(entry.path));
        return;
    }
    if (item.removesPaths()) {
        for (const CleanupEntry& entry : item.entries) {
            if (entry.blocked) continue;
            if (item.contentsOnly) {
                // The folder stays; only what was inside it went.
                lowerTree(entry.path, qMax<qint64>(entry.size - kept.value(entry.path), 0), true);
                emit resultChanged();
                emit modelChanged();
            } else {
                subtract(entry.path, entry.size, false);
            }
        }
    }

    // A sub-selection is known by its parent, not by a "#" in its id: an item's
    // own id may hold one.
    QList<CleanupItem>& items = result_->items;
    const bool isWholeItem =
        std::any_of(items.cbegin(), items.cend(), [&](const CleanupItem& i) { return i.id == item.id; });
    qsizetype parent = -1;
    if (!isWholeItem) {
        const QString picked = joinedEntryIDs(item.entries);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (item.id == items.at(i).id + QLatin1Char('#') + picked) {
                parent = i;
                break;
            }
        }
    }

    if (parent >= 0) {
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
