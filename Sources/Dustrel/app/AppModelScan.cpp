#include "app/AppModel.h"

#include "app/BackgroundTask.h"
#include "app/FolderTrail.h"
#include "model/Localization.h"
#include "model/PathUtil.h"
#include "platform/FreeMemory.h"

#include <QTimer>

namespace {

using RulesCheck = QFuture<std::optional<RulesUpdater::Outcome>>;

constexpr int monitorIntervalMs = 86'400 * 1000;

// The outcome of a finished catalogue check: nothing when it was skipped (or
// never ran); throws the check's error.
std::optional<RulesUpdater::Outcome> outcomeOf(RulesCheck check) {
    check.waitForFinished();
    if (check.isCanceled() || check.resultCount() == 0) return std::nullopt;
    return check.result();
}

// Hands the result of `check` to `done` on the model's thread while the model
// exists: the outcome (nothing when the check was skipped), and whether the
// check reported an error.
void whenChecked(const RulesCheck& check, const MainThreadHandle& main,
                 std::function<void(std::optional<RulesUpdater::Outcome>, bool failed)> done) {
    RulesCheck(check)
        .then([main, done](RulesCheck finished) {
            std::optional<RulesUpdater::Outcome> outcome;
            bool failed = false;
            try {
                outcome = outcomeOf(finished);
            } catch (...) {
                failed = true;
            }
            main.post([done, outcome, failed] { done(outcome, failed); });
        })
        .onCanceled([main, done] { main.post([done] { done(std::nullopt, false); }); });
}

} // namespace

bool AppModel::needsAccessPrompt() const {
    return !hasFullDiskAccess_ && !limitedMode_ && !result_ && !isScanning_;
}

void AppModel::start() {
    assertMainThread();
    hasFullDiskAccess_ = svc.accessProbe();
    emit hasFullDiskAccessChanged();
    // Without either, the onboarding screen stays up and scans itself later.
    if (hasFullDiskAccess_ || limitedMode_) scan();
}

void AppModel::scan() {
    assertMainThread();
    if (isScanning_) return;
    isScanning_ = true;
    progress_ = ScanProgress();
    hasFullDiskAccess_ = svc.accessProbe();
    emit isScanningChanged();
    emit progressChanged();
    emit hasFullDiskAccessChanged();

    const bool fullAccess = hasFullDiskAccess_;
    BackgroundTask::start([main = mainThread, self = this, fullAccess, checkRules = svc.checkRules,
                           currentRules = svc.currentRules, scanHome = svc.scan] {
        // A failed or skipped catalogue check leaves the current catalogue in use.
        try {
            outcomeOf(checkRules(false));
        } catch (...) {
        }
        if (!main.alive() || BackgroundTask::stopping()) return;
        const Rules rules = currentRules();
        const ScanResult scanned =
            scanHome(PathUtil::home(), fullAccess, rules, [main, self](const ScanProgress& report) {
                main.post([self, report] {
                    self->progress_ = report;
                    emit self->progressChanged();
                });
            });
        // The walk's tables are gone; their pages go back before the views
        // build the dashboard on top of the result.
        FreeMemory::release();
        main.post([self, scanned] { self->finish(scanned); });
    });
}

void AppModel::finish(const ScanResult& scanned) {
    assertMainThread();
    const QStringList trailPaths = FolderTrail::paths(trail_);
    result_ = scanned;
    ++generation;
    isScanning_ = false;
    selection_.clear();
    for (const auto& item : std::as_const(result_->items))
        if (item.safety == Safety::safe) selection_.insert(item.id);
    trail_ = FolderTrail::rebuild(result_->root, trailPaths);
    // Views rebuild on resultChanged; a second rebuild for inspections that
    // stay empty (the first scan) would only repeat it.
    const bool hadInspections = !inspections_.isEmpty();
    inspections_.clear();

    emit resultChanged();
    emit isScanningChanged();
    noteRulesVersion();
    emit selectionChanged();
    emit trailChanged();
    if (hadInspections) emit inspectionsChanged();
    analyzeInBackground();
}

void AppModel::noteRulesVersion() {
    const qint64 version = svc.currentRules().version;
    if (version == rulesVersion_) return;
    rulesVersion_ = version;
    emit rulesVersionChanged();
}

void AppModel::monitorRules() {
    assertMainThread();
    if (monitoring) return;
    monitoring = true;
    if (!monitorTimer) {
        monitorTimer = new QTimer(this);
        monitorTimer->setObjectName(QStringLiteral("rulesMonitor"));
        monitorTimer->setSingleShot(true);
        connect(monitorTimer, &QTimer::timeout, this, [this] { monitorCheck(monitorRun); });
    }
    monitorCheck(++monitorRun);
}

void AppModel::monitorCheck(quint64 run) {
    // Its outcome and any error are of no interest: the version is read afresh.
    whenChecked(svc.checkRules(false), mainThread, [this, run](std::optional<RulesUpdater::Outcome>, bool) {
        noteRulesVersion();
        // The next day's check waits for this one, and only while this monitor runs.
        if (monitoring && run == monitorRun) monitorTimer->start(monitorIntervalMs);
    });
}

void AppModel::stopMonitor() {
    assertMainThread();
    monitoring = false;
    if (monitorTimer) monitorTimer->stop();
}

void AppModel::checkRules(bool manually) {
    assertMainThread();
    if (manually) {
        if (checkingRules_) return;
        checkingRules_ = true;
        rulesStatus_.reset();
        emit checkingRulesChanged();
        emit rulesStatusChanged();
    }
    whenChecked(svc.checkRules(manually), mainThread,
                [this, manually](std::optional<RulesUpdater::Outcome> outcome, bool failed) {
                    if (manually && (failed || outcome)) {
                        if (failed)
                            rulesStatus_ = translated(QStringLiteral(
                                "Couldn’t check for updates. Your current rules are still available."));
                        else if (outcome->kind == RulesUpdater::Outcome::current)
                            rulesStatus_ = translated(QStringLiteral("Your rules are up to date."));
                        else
                            rulesStatus_ =
                                translated(QStringLiteral("New rules are ready for your next scan."));
                        emit rulesStatusChanged();
                    }
                    noteRulesVersion();
                    if (manually) {
                        checkingRules_ = false;
                        emit checkingRulesChanged();
                    }
                });
}
