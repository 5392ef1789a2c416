/*
 * Answers what the sheet shows and what a clean action covers, working each answer out from the
 * item, picks, query and inspection on every call, with no cached result to go stale. Picks are
 * stored as keys rather than as entries or indices, so they survive a replaced item, and
 * pickedEntries() matches them against the entries that exist now. Only toggle() changes the state
 * here; the sheet sets the fields directly for everything else.
 */
#include "ui/detail/DetailSheetState.h"

#include "app/Highlight.h"

const QList<DetailSort>& DetailSortInfo::allCases() {
    static const QList<DetailSort> cases{DetailSort::advice, DetailSort::size, DetailSort::age,
                                         DetailSort::name};
    return cases;
}

QString DetailSortInfo::rawValue(DetailSort sort) {
    switch (sort) {
    case DetailSort::advice:
        return QStringLiteral("Recommendation");
    case DetailSort::size:
        return QStringLiteral("Size");
    case DetailSort::age:
        return QStringLiteral("Oldest first");
    case DetailSort::name:
        return QStringLiteral("Name");
    }
    return {};
}

// The comparison is exact, including case: "Size" gives the size order, "size" gives none.
std::optional<DetailSort> DetailSortInfo::fromRaw(const QString& raw) {
    for (DetailSort sort : allCases())
        if (rawValue(sort) == raw) return sort;
    return std::nullopt;
}

// The path "/a/b" with label "c" gives "/a/b", NUL, "Lc"; with an empty label the end is "L", and
// without a label "-".
QString DetailSheetState::pickKey(const CleanupEntry& entry) {
    // A NUL never occurs in a path; the marker tells "no label" from an empty one.
    return entry.path + QChar(0) + (entry.label ? QLatin1Char('L') + *entry.label : QStringLiteral("-"));
}

QSet<QString> DetailSheetState::pickKeys(const QList<CleanupEntry>& entries) {
    QSet<QString> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries)
        keys.insert(pickKey(e));
    return keys;
}

// A project, or an item with a breakdown, is never cleaned whole here, even with a single entry.
// Any other item is, if it is a manual step or has fewer than 2 entries, so one with 2 entries
// offers picking unless it is a manual step.
bool DetailSheetState::cleansWhole(const CleanupItem& item) {
    return item.breakdown.kind == Breakdown::none && !item.isProject &&
           (isManualStep(item) || item.entries.size() < 2);
}

// Counts all the item's entries, not the matching ones, so the field does not vanish while the
// user types.
bool DetailSheetState::showsFilter(const CleanupItem& item) {
    return item.entries.size() >= filterThreshold;
}

bool DetailSheetState::canPick(const CleanupEntry& entry) const {
    return !cleansWhole(item) && !entry.blocked;
}

QString DetailSheetState::effectiveQuery() const {
    return showsFilter(item) ? query : QString();
}

bool DetailSheetState::hasVerdicts() const {
    for (const auto& e : item.entries)
        if (e.verdict) return true;
    return false;
}

// Passing nullopt sums the entries without a verdict, because two empty optionals compare equal.
// Blocked entries count as well.
qint64 DetailSheetState::bytes(std::optional<Verdict> verdict) const {
    qint64 total = 0;
    for (const auto& e : item.entries)
        if (e.verdict == verdict) total += e.size;
    return total;
}

int DetailSheetState::count(std::optional<Verdict> verdict) const {
    int n = 0;
    for (const auto& e : item.entries)
        if (e.verdict == verdict) ++n;
    return n;
}

QList<CleanupEntry> DetailSheetState::safeEntries() const {
    QList<CleanupEntry> list;
    for (const auto& e : item.entries)
        if (e.verdict == Verdict::safe && !e.blocked) list.append(e);
    return list;
}

// Walks the item rather than the picked set, so stale keys drop out. Entries that share a key are
// all returned.
QList<CleanupEntry> DetailSheetState::pickedEntries() const {
    QList<CleanupEntry> list;
    if (picked.isEmpty()) return list;
    for (const auto& e : item.entries)
        if (picked.contains(pickKey(e))) list.append(e);
    return list;
}

qint64 DetailSheetState::pickedBytes() const {
    qint64 total = 0;
    for (const auto& e : pickedEntries())
        total += e.size;
    return total;
}

CleanupItem DetailSheetState::pickedPart() const {
    return item.only(pickedEntries());
}

bool DetailSheetState::isLoading() const {
    return inspection && inspection->kind == Inspection::State::loading;
}

// While loading, an item with at most one entry shows the placeholder, and one with two or more
// keeps its list visible. Without an inspection the list is shown.
DetailSheetState::Area DetailSheetState::area() const {
    if (!inspection) return Area::list;
    switch (inspection->kind) {
    case Inspection::State::loading:
        return item.entries.size() <= 1 ? Area::lookingInside : Area::list;
    case Inspection::State::ready:
        return Area::list;
    case Inspection::State::needsDocker:
        return Area::dockerOffline;
    case Inspection::State::failed:
        return Area::failed;
    }
    return Area::list;
}

void DetailSheetState::toggle(const CleanupEntry& entry) {
    const QString key = pickKey(entry);
    // remove() reports whether the key was there, so a picked entry is unpicked and any other is
    // added with a single lookup beforehand.
    if (!picked.remove(key)) picked.insert(key);
}
