/*
 * Filters and sorts an item's entries and turns the result into the lines of a list, optionally
 * with a header for each verdict. Everything works on indexes into the unchanged entry list, so a
 * line refers back to its entry by position and is valid only for that list. rows() does the
 * filtering and sorting; lines() adds headers and depends on the advice order putting equal
 * verdicts next to each other. The sorts are stable, so ties keep the order of the entries.
 */
#include "ui/detail/DetailOrder.h"

#include "ui/kit/FormattingLocale.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <vector>

namespace {
// The neutral "C" locale collates by code point without numeric runs; the
// user sees names in the order of a real locale.
QCollator nameCollator() {
    QCollator collator(FormattingLocale::locale());
    // Digit runs compare as numbers, so "file2" comes before "file10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The moment an entry was last left alone; none sorts after every date.
std::optional<QDateTime> ageKey(const CleanupEntry& e) {
    if (e.lastUsed) return e.lastUsed;
    return e.created;
}
} // namespace

QString DetailOrder::displayText(const CleanupEntry& entry) {
    return entry.label.value_or(entry.path);
}

bool DetailOrder::matches(const CleanupEntry& entry, const QString& query) {
    if (query.isEmpty()) return true;
    // The path is searched as well, so an entry shown by its label can still be found by its
    // location.
    return displayText(entry).contains(query, Qt::CaseInsensitive) ||
           entry.path.contains(query, Qt::CaseInsensitive);
}

int DetailOrder::verdictRank(const std::optional<Verdict>& verdict) {
    // Any rank above those of the verdicts puts entries without one last.
    if (!verdict) return 9;
    switch (*verdict) {
    case Verdict::safe:
        return 0;
    case Verdict::review:
        return 1;
    case Verdict::keep:
        return 2;
    }
    return 9;
}

QList<int> DetailOrder::rows(const QList<CleanupEntry>& entries, DetailSort sort, const QString& query) {
    QList<int> order;
    order.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        if (matches(entries[i], query)) order.append(i);

    switch (sort) {
    case DetailSort::advice:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int ra = verdictRank(entries[a].verdict), rb = verdictRank(entries[b].verdict);
            if (ra != rb) return ra < rb;
            // Within one verdict the largest entry comes first.
            return entries[a].size > entries[b].size;
        });
        break;
    case DetailSort::size:
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return entries[a].size > entries[b].size; });
        break;
    case DetailSort::age:
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const auto ka = ageKey(entries[a]), kb = ageKey(entries[b]);
            // Oldest first, undated last. With b undated, a goes first only if it has a date; two
            // undated entries compare as equal, which the sort needs for a consistent order.
            if (!kb) return bool(ka);
            if (!ka) return false;
            return *ka < *kb;
        });
        break;
    case DetailSort::name: {
        // One collation key per entry keeps thousands of names quick to order.
        const QCollator collator = nameCollator();
        std::vector<std::pair<int, QCollatorSortKey>> keyed;
        keyed.reserve(order.size());
        for (int i : order)
            keyed.emplace_back(i, collator.sortKey(displayText(entries[i])));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.second.compare(b.second) < 0; });
        // The keys were sorted together with their indexes, so only the indexes are copied back.
        for (qsizetype k = 0; k < order.size(); ++k)
            order[k] = keyed[size_t(k)].first;
        break;
    }
    }
    return order;
}

QList<DetailOrder::Line> DetailOrder::lines(const DetailSheetState& state) {
    const QList<CleanupEntry>& entries = state.item.entries;
    const QList<int> order = rows(entries, state.sort, state.effectiveQuery());
    // Headers need the advice order: under another sort the same verdict could turn up in several
    // places and get a header each time.
    const bool grouped = state.sort == DetailSort::advice && state.hasVerdicts();

    QHash<int, qint64> bytes; // by verdict rank, over every entry of the item
    QHash<int, int> counts;
    if (grouped)
        for (const auto& e : entries) {
            // Summed over the unfiltered entries: if a query leaves one of three safe entries, the
            // safe header still counts three.
            bytes[verdictRank(e.verdict)] += e.size;
            ++counts[verdictRank(e.verdict)];
        }

    QList<Line> list;
    // Four headers at most: one for each of the three verdicts and one for entries without any.
    list.reserve(order.size() + (grouped ? 4 : 0));
    for (int k = 0; k < order.size(); ++k) {
        const CleanupEntry& e = entries[order[k]];
        // The first line always opens a group; testing k first also keeps order[k - 1] from being
        // read at index -1. Groups that the query emptied get no header.
        if (grouped && (k == 0 || entries[order[k - 1]].verdict != e.verdict)) {
            Line header;
            header.kind = Line::Kind::header;
            header.verdict = e.verdict;
            header.bytes = bytes.value(verdictRank(e.verdict));
            header.count = counts.value(verdictRank(e.verdict));
            list.append(header);
        }
        Line line;
        line.entry = order[k];
        list.append(line);
    }
    return list;
}
