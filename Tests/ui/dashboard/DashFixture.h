/*
 * Builds the scan result, model state and mouse events that the dashboard tests share. The item
 * helpers feed `result()`, which `setUp` puts into a model and `figures` sorts into the disk bar's
 * groups, so both kinds of test start from the same items. `freeze` and `release` bracket a test
 * because the clock and the appearance are set for the whole process.
 */
#pragma once

// A small finished scan for the dashboard's views: a few safe caches, review
// items (one of size 0), and projects with and without facts.

#include "app/AppModel.h"
#include "platform/Clock.h"
#include "ui/kit/ViewTheme.h"
#include "ui/dashboard/DiskBarParts.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>

namespace DashFixture {

inline const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

inline AppServices quietServices() {
    // Starts from the live services and replaces some of them; one not named here, such as
    // `later`, stays live, so a test that has to control it must replace it before building the
    // model.
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.copyText = [](const QString&) {};
    s.askSavePath = [](const QString&) { return std::optional<QString>(); };
    // Inspections find nothing and touch no disk.
    s.inspect = [](const CleanupItem&, const QSet<QString>&, const InspectContext&, int) {
        return Inspector::Outcome::makeEntries({});
    };
    return s;
}

inline CleanupEntry entry(const QString& path, qint64 size) {
    CleanupEntry e;
    e.path = path;
    e.size = size;
    return e;
}

// One id serves as title, brand name and path tail, and the single entry carries the whole size,
// so item and entries add up to the same bytes.
inline CleanupItem item(const QString& id, Safety safety, qint64 size, bool isProject = false) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.hint = QStringLiteral("~/.cache/") + id;
    i.safety = safety;
    i.size = size;
    i.isProject = isProject;
    i.brand.name = id;
    i.brand.monogram = id.left(1).toUpper();
    i.brand.color = Color{0x3B82F6};
    i.entries = {entry(QStringLiteral("/h/.cache/") + id, size)};
    return i;
}

inline ProjectInfo facts(QStringList aiTools, bool isGit, std::optional<QString> remote, int uncommitted,
                         std::optional<int> commits = std::nullopt) {
    ProjectInfo p;
    p.aiTools = std::move(aiTools);
    p.isGit = isGit;
    p.remote = std::move(remote);
    p.uncommitted = uncommitted;
    p.commits = commits;
    return p;
}

inline CleanupItem project(const QString& id, qint64 size, std::optional<ProjectInfo> info,
                           std::optional<qint64> projectSize = std::nullopt, qint64 daysIdle = 10) {
    CleanupItem i = item(id, Safety::review, size, true);
    i.hint = QStringLiteral("~/code/") + id;
    i.project = std::move(info);
    i.projectSize = projectSize;
    // Idle time is a date counted back from the fixed `now`, so it stays exact: 400 days for
    // webapp, the default 10 for library.
    i.lastTouched = now.addDays(-daysIdle);
    i.projectRoot = QStringLiteral("/h/code/") + id;
    return i;
}

// Volume 1,000 GB, 400 GB free, 300 GB scanned.
inline ScanResult result() {
    ScanResult r;
    r.root = FolderNode::make(QStringLiteral("/h"), QStringLiteral("h"), 300'000'000'000, false);
    r.volumeTotal = 1'000'000'000'000;
    r.volumeFree = 400'000'000'000;
    r.scannedBytes = 300'000'000'000;
    r.date = now;
    // Tests rely on this order, for example docker as the third cache row. The safe items sum to 4
    // GB, the review items to 20 + 0 + 2 + 0.5 = 22.5 GB.
    r.items = {
        item(QStringLiteral("npm"), Safety::safe, 3'000'000'000),
        item(QStringLiteral("pip"), Safety::safe, 1'000'000'000),
        item(QStringLiteral("docker"), Safety::review, 20'000'000'000),
        item(QStringLiteral("empty"), Safety::review, 0),
        project(QStringLiteral("webapp"), 2'000'000'000,
                facts({QStringLiteral("Claude"), QStringLiteral("Codex"), QStringLiteral("Cursor")}, true,
                      std::nullopt, 3),
                5'000'000'000, 400),
        project(QStringLiteral("library"), 500'000'000,
                facts({}, true, QStringLiteral("git@example.invalid:lib.git"), 0, 200)),
    };
    return r;
}

// Every test sees the same clock and the light appearance; `release` undoes it.
inline void freeze() {
    Clock::setNow([] { return now; });
    ViewTheme::setAppearance(Appearance::light);
}

inline void release() {
    Clock::setNow({});
    // Goes back to light whatever was set before, so a dark test cannot color the next one.
    ViewTheme::setAppearance(Appearance::light);
}

// The disk figures of `result()` on a volume of the given sizes; only the safe
// items in `safe` count as safe when it is given.
inline DiskBarParts::Figures figures(qint64 total, qint64 free, qint64 scanned, const QStringList& selected,
                                     const std::optional<QStringList>& safe = std::nullopt) {
    DiskBarParts::Figures f;
    f.volumeTotal = total;
    f.volumeFree = free;
    f.scannedBytes = scanned;
    // Binding to a member of the temporary keeps the whole result alive for the loop.
    for (const auto& i : result().items) {
        if (i.size > 0 && i.safety == Safety::safe && (!safe || safe->contains(i.id))) f.safeItems.append(i);
        if (i.size > 0 && i.safety == Safety::review) f.reviewItems.append(i);
        // Neither size nor `safe` filters the selection, so a selected docker is in both
        // `reviewItems` and `selectedItems`, and the overlap is left to the code that makes the
        // parts.
        if (selected.contains(i.id)) f.selectedItems.append(i);
    }
    return f;
}

inline void setUp(AppModel& model, bool selectSafe = true) {
    // The result must be in the model first, since `selectSafe` picks from its items: npm and pip,
    // 4 GB.
    model.setResult(result());
    if (selectSafe) model.selectSafe();
}

inline void enter(QWidget* w, QPointF at = QPointF(5, 5)) {
    // `sendEvent` delivers at once and takes no ownership, so the event can live on the stack and
    // its effect can be checked on the next line.
    QEnterEvent e(at, w->mapToGlobal(at), w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &e);
}

inline void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

inline void move(QWidget* w, QPointF at) {
    // No button is held, so this is a plain hover. `at` may lie outside `w`, which still gets the
    // event.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace DashFixture
