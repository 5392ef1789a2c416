/*
 * Builds the input data for the detail sheet's tests: entries, items made from them, a scan result
 * around the items, and services for a model that stays quiet. The entry helpers take an entry by
 * value and return the changed copy, so they nest, as in used(blocked(entry(...), "In use"), 500,
 * {}). publish then puts the items and their inspection states into a model. Ages count back from
 * the fixed now, so a test has to set Clock to the same instant for them to hold.
 */
#pragma once

// Items, entries and a quiet model for the detail sheet's tests.

#include "app/AppModel.h"
#include "platform/Clock.h"

#include <QDateTime>

namespace DetailFixtures {

inline const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

inline CleanupEntry entry(const QString& path, std::optional<QString> label, qint64 size,
                          std::optional<Verdict> verdict = std::nullopt) {
    CleanupEntry e;
    e.path = path;
    e.label = std::move(label);
    e.size = size;
    e.verdict = verdict;
    return e;
}

inline CleanupEntry blocked(CleanupEntry e, const QString& why) {
    e.blocked = why;
    return e;
}

inline CleanupEntry tagged(CleanupEntry e, QStringList tags) {
    e.tags = std::move(tags);
    return e;
}

// Each age is applied separately and an empty one leaves its date unset. used(e, {}, 200) gives an
// entry that was created 200 days before now and has no last use.
inline CleanupEntry used(CleanupEntry e, std::optional<qint64> daysAgoUsed,
                         std::optional<qint64> daysAgoCreated) {
    if (daysAgoUsed) e.lastUsed = now.addDays(-*daysAgoUsed);
    if (daysAgoCreated) e.created = now.addDays(-*daysAgoCreated);
    return e;
}

// An item broken down by its children, so its entries can be picked.
inline CleanupItem item(const QString& id, QList<CleanupEntry> entries,
                        Breakdown breakdown = Breakdown::makeChildren(1)) {
    CleanupItem i;
    i.id = id;
    i.title = id;
    i.brand = Brand{QStringLiteral("Tool"), QStringLiteral("T"), Color{0x3776AB}, {}, std::nullopt};
    i.category = Category::packages;
    i.safety = Safety::safe;
    i.hint = QStringLiteral("~/.cache/") + id;
    i.note = QStringLiteral("Downloaded packages; they come back on the next install.");
    i.breakdown = breakdown;
    i.entries = std::move(entries);
    // The total is read from i.entries because the parameter has just been moved from. Blocked
    // entries count too: mixedEntries() adds up to 24 MB.
    for (const auto& e : i.entries)
        i.size += e.size;
    return i;
}

inline ToolCommand manualCommand() {
    return ToolCommand{std::nullopt, QStringLiteral("echo 'Open the settings and clear it'"), std::nullopt};
}

// Five entries of every kind the list shows: safe, review, keep, unjudged, blocked.
inline QList<CleanupEntry> mixedEntries() {
    // One entry is blocked although its verdict is safe, so it must stay out of picks: the other
    // five total 21 MB. The last entry, index 5, has neither label nor verdict.
    return {
        entry("/h/.cache/pip/wheels", QStringLiteral("Wheels"), 4'000'000, Verdict::safe),
        entry("/h/.cache/pip/http", QStringLiteral("HTTP cache"), 9'000'000, Verdict::safe),
        entry("/h/.cache/pip/selfcheck", QStringLiteral("Self check"), 2'000'000, Verdict::review),
        entry("/h/.cache/pip/keys", QStringLiteral("Keys"), 1'000'000, Verdict::keep),
        blocked(entry("/h/.cache/pip/lock", QStringLiteral("Lock"), 3'000'000, Verdict::safe), "In use"),
        entry("/h/.cache/pip/other", std::nullopt, 5'000'000),
    };
}

// A model that touches nothing outside: no access prompt, no catalogue, and
// every item already inspected so opening a sheet starts no work.
inline AppServices quietServices() {
    // Starts from the live services and replaces the members below; the rest stay live. The struct
    // is returned by value, so a test can override more of it before building its model.
    AppServices s = AppServices::live();
    s.accessProbe = [] { return true; };
    s.currentRules = [] { return Rules(); };
    s.dockerRunning = [] { return false; };
    s.launchDocker = [] {};
    s.sleep = [](double) {};
    s.volumeFree = [](const QString&) { return qint64(0); };
    return s;
}

inline ScanResult resultWith(QList<CleanupItem> items) {
    ScanResult r;
    r.root = FolderNode::make(QStringLiteral("/h"), QStringLiteral("h"), 1'000'000'000, false);
    r.items = std::move(items);
    r.volumeTotal = 500'000'000'000;
    r.volumeFree = 100'000'000'000;
    r.date = now;
    return r;
}

// Gives every item the same inspection state. Calling it again while a sheet is open acts as a
// re-inspection, reaching the model as a new result followed by new inspections.
inline void publish(AppModel& model, const QList<CleanupItem>& items,
                    Inspection::State::Kind state = Inspection::State::ready) {
    model.setResult(resultWith(items));
    InspectionMap inspections;
    for (const auto& i : items)
        inspections.insert(i.id, Inspection{Inspection::State::of(state)});
    model.setInspections(inspections);
}

} // namespace DetailFixtures
