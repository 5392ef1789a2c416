#pragma once

#include "ui/detail/DetailSheetState.h"

// Which of an item's entries the detail sheet lists, in which order, and where
// the verdict groups of the recommendation order begin.
namespace DetailOrder {
// The label, or the path when the entry has none.
QString displayText(const CleanupEntry& entry);
// The display text or the path contains the query, ignoring case; an empty query matches all.
bool matches(const CleanupEntry& entry, const QString& query);
// safe 0, review 1, keep 2, no verdict 9.
int verdictRank(const std::optional<Verdict>& verdict);
// Indices into `entries` of the entries that match `query`, in `sort` order;
// entries whose keys are equal keep their order.
QList<int> rows(const QList<CleanupEntry>& entries, DetailSort sort, const QString& query);

// One line of the list: a verdict group's header or an entry.
struct Line {
    enum class Kind { header, entry };
    Kind kind = Kind::entry;
    int entry = -1;                 // index into the item's entries (an entry line)
    std::optional<Verdict> verdict; // the group's verdict (a header line)
    qint64 bytes = 0;               // every entry of the item with that verdict (a header line)
    int count = 0;
};
// The rows of the sheet's state with a header above each verdict group, in the
// recommendation order and only when some entry of the item has a verdict.
// Header sums count all the item's entries, also those the filter hides.
QList<Line> lines(const DetailSheetState& state);
} // namespace DetailOrder
