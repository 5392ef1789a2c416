#pragma once

#include "app/Inspection.h"
#include "model/Models.h"

#include <QSet>
#include <optional>

// How the detail sheet orders its entries; the raw value is also the picker's text.
enum class DetailSort { advice, size, age, name };

namespace DetailSortInfo {
const QList<DetailSort>& allCases(); // in the order of the picker
QString rawValue(DetailSort sort);
// Exactly the four raw values; anything else is none.
std::optional<DetailSort> fromRaw(const QString& raw);
} // namespace DetailSortInfo

// One presentation of the detail sheet: the item shown, what the user picked,
// the order and the filter, and the item's inspection state. Everything the
// sheet shows is derived from these values afresh.
struct DetailSheetState {
    CleanupItem item;
    // Pick keys (pickKey) of the picked entries. Keys of entries that no longer
    // exist stay here and count for nothing.
    QSet<QString> picked;
    DetailSort sort = DetailSort::advice;
    QString query;
    std::optional<Inspection::State> inspection;

    // What the breakdown area shows.
    enum class Area { lookingInside, list, dockerOffline, failed };

    // The identity of an entry for picking. The entry id runs path and label
    // together, so "/a/bc" and "/a/b" labelled "c" would share one; a pick must
    // never reach an entry the user did not pick.
    static QString pickKey(const CleanupEntry& entry);
    static QSet<QString> pickKeys(const QList<CleanupEntry>& entries);

    // The item is cleaned as a whole, without picking entries.
    static bool cleansWhole(const CleanupItem& item);
    // Items with this many entries get a filter field.
    static constexpr int filterThreshold = 7;
    static bool showsFilter(const CleanupItem& item);

    bool canPick(const CleanupEntry& entry) const;
    // The query the list is filtered by: none while the filter field is not
    // shown, so a list is never narrowed by a text the user cannot see or clear.
    QString effectiveQuery() const;
    bool hasVerdicts() const; // some entry of the item has a verdict
    qint64 bytes(std::optional<Verdict> verdict) const;
    int count(std::optional<Verdict> verdict) const;
    QList<CleanupEntry> safeEntries() const;   // safe and not blocked, in the item's order
    QList<CleanupEntry> pickedEntries() const; // whose key is picked, in the item's order
    qint64 pickedBytes() const;
    // The part a clean-picked action hands to the cleanup: the item narrowed to
    // the picked entries that still exist and are not blocked.
    CleanupItem pickedPart() const;
    bool isLoading() const;
    Area area() const;
    // Flips one entry's pick.
    void toggle(const CleanupEntry& entry);
};
