#pragma once

#include "ui/detail/DetailSheetState.h"

// The advice summary above the entry list and the sheet's ways to pick many
// entries at once. Each replaces the picked set; none adds to it.
namespace DetailSelectMenu {
// Tags that mark an entry as unused, missing or generated (compared exactly).
const QStringList& unusedOrGeneratedTags();

// One entry of the Select menu.
struct Entry {
    enum class Kind { safe, untouched, tagged, divider, all, none };
    Kind kind = Kind::divider;
    QString text;
    bool enabled = true;
    QSet<QString> picks; // the picked set it installs
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The menu is offered unless the item is cleaned as a whole.
bool shown(const DetailSheetState& state);
// Its entries, in order. `idleEntries` are the item's entries idle for
// `idleDays` (the model's idleEntries); every list runs over all the item's
// entries, whatever the filter and order.
QList<Entry> entries(const DetailSheetState& state, const QList<CleanupEntry>& idleEntries, qint64 idleDays);

// "Select what's safe": shown for a pickable item with a safe, unblocked entry.
bool showsSelectSafe(const DetailSheetState& state);
QSet<QString> safePicks(const DetailSheetState& state);

// The advice summary: a total per verdict (safe, review, keep) that is above 0.
struct Total {
    Verdict verdict;
    qint64 bytes = 0;
    QString caption;
};
QList<Total> adviceTotals(const DetailSheetState& state);
} // namespace DetailSelectMenu
