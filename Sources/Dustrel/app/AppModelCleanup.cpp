// The cleanup session: opened for confirmation, run task by task on one
// background thread, and the result corrected after each clean.

#include "app/AppModel.h"

#include "model/PathUtil.h"

#include <QCoreApplication>
#include <QPointer>
#include <thread>

namespace {

constexpr qint64 smallestItem = 1'000'000;

QString joinedEntryIDs(const QList<CleanupEntry>& entries) {
    QStringList ids;
    for (const CleanupEntry& e : entries)
        ids.append(e.id());
    return ids.join(QLatin1Char('|'));
}

// Runs `work` on the main thread if the model still exists by then.
template <typename Work> void onMain(const QPointer<AppModel>& model, Work work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, work = std::move(work)]() mutable {
            if (model) work(model.data());
        },
        Qt::QueuedConnection);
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
    QPointer<AppModel> self(this);
    auto clean = svc.clean;
    auto volumeFree = svc.volumeFree;
    std::thread([=] {
        for (const Job& job : jobs) {
            onMain(self, [=](AppModel* model) {
                if (CleanupTask* task = sessionTask(model, job.position)) {
                    task->status = CleanupTask::Status::running;
                    emit model->sessionChanged();
                }
            });
            const Shell::RunResult outcome =
                clean ? clean(job.item, job.lines) : Shell::RunResult{false, QString()};
            onMain(self, [=](AppModel* model) {
                if (CleanupTask* task = sessionTask(model, job.position)) {
                    task->status = outcome.ok ? CleanupTask::Status::done : CleanupTask::Status::failed;
                    task->output = outcome.output;
                    emit model->sessionChanged();
                }
                if (outcome.ok) model->applyCleaned(job.item);
            });
        }
        const qint64 free = volumeFree ? volumeFree(home) : 0;
        onMain(self, [=](AppModel* model) {
            if (model->session_ && model->session_->id == sessionID) {
                model->session_->freeAfter = free;
                model->session_->phase = CleanupSession::Phase::finished;
                emit model->sessionChanged();
            }
            if (model->result_) {
                model->result_->volumeFree = free;
                emit model->resultChanged();
            }
        });
    }).detach();
}

void AppModel::applyCleaned(const CleanupItem& item) {
    assertMainThread();
    if (!result_) return;
    if (item.removesPaths()) {
        for (const CleanupEntry& entry : item.entries) {
            if (entry.blocked) continue;
            if (item.contentsOnly) {
                // The folder stays; only what was inside it went.
                lowerTree(entry.path, entry.size, true);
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
