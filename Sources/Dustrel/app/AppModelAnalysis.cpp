#include "app/AppModel.h"

#include "app/BackgroundTask.h"
#include "inspectors/InspectorProjectInfo.h"
#include "inspectors/ParallelFor.h"
#include "platform/Clock.h"
#include "platform/FreeMemory.h"

#include <QMutex>
#include <algorithm>
#include <limits>

namespace {

// Breakdowns whose inspected entries are the item's whole content, so their sum
// is its size; the others list only a part of it.
bool sizeFollowsEntries(const Breakdown& breakdown) {
    return breakdown.kind == Breakdown::children || breakdown.kind == Breakdown::androidAVDs ||
           breakdown.kind == Breakdown::androidSDK;
}

int clampedDays(qint64 days) {
    return int(std::clamp<qint64>(days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct ProjectRoot {
    QString id;
    QString root;
};

} // namespace

OptItem AppModel::detailItem() const {
    if (!detailID_ || !result_) return std::nullopt;
    if (const auto at = index(*detailID_)) return result_->items[*at];
    return std::nullopt;
}

std::optional<int> AppModel::index(const QString& itemID) const {
    if (!result_) return std::nullopt;
    for (int i = 0; i < result_->items.size(); ++i)
        if (result_->items[i].id == itemID) return i;
    return std::nullopt;
}

// Project facts for every project, then the sizes of projects not yet measured,
// then one inspection after another. Each step comes back here and goes on only
// while its scan is still the current one; a newer scan ends this analysis.
void AppModel::analyzeInBackground() {
    assertMainThread();
    if (!result_) return;
    QList<ProjectRoot> projects;
    QList<CleanupItem> toInspect;
    for (const auto& item : std::as_const(result_->items)) {
        if (item.isProject && item.projectRoot) projects.append({item.id, *item.projectRoot});
        if (item.breakdown.kind != Breakdown::none && item.breakdown.kind != Breakdown::docker)
            toInspect.append(item);
    }
    const quint64 scan = generation;
    BackgroundTask::start(
        [main = mainThread, self = this, projectInfo = svc.projectInfo, projects, toInspect, scan] {
            if (!main.alive() || BackgroundTask::stopping()) return;
            QList<std::optional<ProjectInfo>> facts(projects.size());
            QMutex factsLock;
            parallelFor(
                projects.size(),
                [&](qsizetype i) {
                    ProjectInfo info = projectInfo(projects[i].root);
                    QMutexLocker lock(&factsLock);
                    facts[i] = std::move(info);
                },
                GitProbe::projectsAtOnce());
            // Each step of the analysis hands back what its workers freed, so
            // that the next one does not grow the window on top of it.
            FreeMemory::release();
            main.post([self, projects, facts, toInspect, scan] {
                if (!self->isCurrentScan(scan)) return;
                bool changed = false;
                bool gitMissing = false;
                for (qsizetype i = 0; i < projects.size(); ++i) {
                    gitMissing |= facts[i] && facts[i]->gitFacts == ProjectInfo::GitFacts::gitMissing;
                    if (const auto at = self->index(projects[i].id)) {
                        self->result_->items[*at].project = facts[i];
                        changed = true;
                    }
                }
                if (changed) emit self->resultChanged();
                if (gitMissing != self->gitMissing_) {
                    self->gitMissing_ = gitMissing;
                    emit self->gitMissingChanged();
                }
                self->measureProjects(scan, toInspect);
            });
        });
}

void AppModel::measureProjects(quint64 scan, const QList<CleanupItem>& toInspect) {
    assertMainThread();
    QList<ProjectRoot> unmeasured;
    for (const auto& item : std::as_const(result_->items))
        if (item.isProject && !item.projectSize && item.projectRoot)
            unmeasured.append({item.id, *item.projectRoot});
    if (unmeasured.isEmpty()) {
        inspectInTurn(scan, toInspect, 0);
        return;
    }
    BackgroundTask::start(
        [main = mainThread, self = this, quickSizes = svc.quickSizes, unmeasured, toInspect, scan] {
            if (!main.alive() || BackgroundTask::stopping()) return;
            QStringList roots;
            for (const auto& project : unmeasured)
                roots.append(project.root);
            const QList<qint64> sizes = quickSizes(roots);
            FreeMemory::release();
            main.post([self, unmeasured, sizes, toInspect, scan] {
                if (!self->isCurrentScan(scan)) return;
                bool changed = false;
                for (qsizetype i = 0; i < unmeasured.size(); ++i) {
                    if (const auto at = self->index(unmeasured[i].id)) {
                        // A folder that cannot be measured counts as 0 bytes, not as unknown.
                        self->result_->items[*at].projectSize = sizes.value(i);
                        changed = true;
                    }
                }
                if (changed) emit self->resultChanged();
                self->inspectInTurn(scan, toInspect, 0);
            });
        });
}

void AppModel::inspectInTurn(quint64 scan, const QList<CleanupItem>& toInspect, qsizetype next) {
    assertMainThread();
    for (; next < toInspect.size(); ++next) {
        if (!isCurrentScan(scan)) return;
        const CleanupItem& item = toInspect[next];
        // Inspected meanwhile, in whatever state: left as it is.
        if (inspections_.contains(item.id)) continue;
        inspectNow(item, [this, scan, toInspect, next] { inspectInTurn(scan, toInspect, next + 1); });
        return;
    }
}

void AppModel::inspect(const CleanupItem& item, bool force) {
    assertMainThread();
    if (!force) {
        const auto known = inspections_.constFind(item.id);
        // Only an item never inspected, or one still waiting for Docker, is tried again.
        if (known != inspections_.constEnd() && known->state.kind != Inspection::State::needsDocker) return;
    }
    // The loading state is set at once, so a second request right behind this
    // one (the row, then its sheet) finds the inspection running.
    inspectNow(item);
}

void AppModel::inspectNow(const CleanupItem& item, std::function<void()> done) {
    assertMainThread();
    inspections_[item.id] = Inspection{Inspection::State::of(Inspection::State::loading)};
    emit inspectionsChanged();
    QSet<QString> skip;
    InspectContext context;
    if (result_) {
        for (const auto& other : std::as_const(result_->items)) {
            if (other.id != item.id)
                for (const auto& entry : other.entries)
                    skip.insert(entry.path);
            if (other.isProject && other.projectRoot) context.projectRoots.append(*other.projectRoot);
        }
        context.alternates = result_->alternates;
    }
    const int days = clampedDays(idleDays_);
    const quint64 scan = generation;
    BackgroundTask::start([main = mainThread, self = this, inspector = svc.inspect, item, skip, context, days,
                           scan, done = std::move(done)] {
        const Inspector::Outcome outcome = inspector(item, skip, context, days);
        FreeMemory::release();
        main.post([self, item, outcome, scan, done] {
            // An outcome computed while an earlier scan was current says nothing
            // about the items of this one.
            if (self->generation == scan) self->applyOutcome(item, outcome);
            if (done) done();
        });
    });
}

void AppModel::applyOutcome(const CleanupItem& item, const Inspector::Outcome& outcome) {
    assertMainThread();
    Inspection::State state = Inspection::State::of(Inspection::State::ready);
    switch (outcome.kind) {
    case Inspector::Outcome::entries: {
        const auto at = index(item.id);
        // An empty list never wipes what the scanner found.
        if (!at || outcome.list.isEmpty()) break;
        CleanupItem& target = result_->items[*at];
        target.entries = outcome.list;
        if (sizeFollowsEntries(item.breakdown)) {
            qint64 sum = 0;
            for (const auto& entry : outcome.list)
                sum += entry.size;
            if (sum >= 1) target.size = sum;
        }
        emit resultChanged();
        break;
    }
    case Inspector::Outcome::needsDocker:
        state = Inspection::State::of(Inspection::State::needsDocker);
        break;
    case Inspector::Outcome::failed:
        state = Inspection::State::makeFailed(outcome.message);
        break;
    }
    inspections_[item.id] = Inspection{state};
    emit inspectionsChanged();
}

void AppModel::startDocker(const CleanupItem& item) {
    assertMainThread();
    startingDocker_ = true;
    emit startingDockerChanged();
    BackgroundTask::start([main = mainThread, self = this, launch = svc.launchDocker, sleep = svc.sleep,
                           running = svc.dockerRunning, item] {
        launch();
        // The daemon is asked at most 40 times, 3 s apart, whether or not it
        // comes up; the item is inspected again either way.
        for (int asked = 0;; ++asked) {
            sleep(3);
            if (!main.alive() || BackgroundTask::stopping()) return; // nobody waits any more
            if (running() || asked == 39) break;
        }
        main.post([self, item] {
            self->startingDocker_ = false;
            emit self->startingDockerChanged();
            self->inspectNow(item);
        });
    });
}

QList<CleanupEntry> AppModel::idleEntries(const CleanupItem& item) const {
    QList<CleanupEntry> idle;
    const QDateTime now = Clock::now();
    const double limit = double(idleDays_) * 86'400;
    for (const auto& entry : item.entries) {
        const OptDate used = entry.lastUsed ? entry.lastUsed : entry.created;
        if (used && double(used->msecsTo(now)) / 1000 >= limit) idle.append(entry);
    }
    return idle;
}

qint64 AppModel::idleBytes(const CleanupItem& item) const {
    qint64 total = 0;
    for (const auto& entry : idleEntries(item))
        total += entry.size;
    return total;
}
