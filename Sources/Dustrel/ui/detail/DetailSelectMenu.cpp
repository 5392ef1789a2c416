/*
 * Turns the sheet's state into ready-made picks: an entry of the menu carries the whole set of
 * pick keys it installs, so choosing one needs no further look at the item. The keys come from
 * DetailSheetState::pickKey, the same form the sheet keeps in its picked set, and blocked entries
 * are dropped before a key is made. The advice totals differ from the picks here, because they
 * count blocked entries too.
 */
#include "ui/detail/DetailSelectMenu.h"

#include "app/AgeLabel.h"
#include "model/Localization.h"

namespace {
// Entries that share both path and label give one key, so the set can be smaller than the list.
QSet<QString> unblockedKeys(const QList<CleanupEntry>& entries) {
    QSet<QString> keys;
    for (const auto& e : entries)
        if (!e.blocked) keys.insert(DetailSheetState::pickKey(e));
    return keys;
}

// One matching tag is enough; an entry without tags does not match.
bool carriesUnusedOrGeneratedTag(const CleanupEntry& entry) {
    for (const auto& tag : entry.tags)
        if (DetailSelectMenu::unusedOrGeneratedTags().contains(tag)) return true;
    return false;
}

QString caption(Verdict verdict) {
    switch (verdict) {
    case Verdict::safe:
        return translated(QStringLiteral("safe to remove"));
    case Verdict::review:
        return translated(QStringLiteral("to check"));
    case Verdict::keep:
        return translated(QStringLiteral("to keep"));
    }
    // Reached only by a value that no case above names.
    return {};
}
} // namespace

const QStringList& DetailSelectMenu::unusedOrGeneratedTags() {
    static const QStringList tags{QStringLiteral("Unused"),
                                  QStringLiteral("Dangling"),
                                  QStringLiteral("Runtime missing"),
                                  QStringLiteral("Project deleted"),
                                  QStringLiteral("No emulator uses it"),
                                  QStringLiteral("Stopped"),
                                  QStringLiteral("Never booted"),
                                  QStringLiteral("Fully pushed"),
                                  QStringLiteral("Leftover"),
                                  QStringLiteral("Ignored by git: not source"),
                                  QStringLiteral("In a generated-output folder")};
    return tags;
}

bool DetailSelectMenu::shown(const DetailSheetState& state) {
    return !DetailSheetState::cleansWhole(state.item);
}

QList<DetailSelectMenu::Entry> DetailSelectMenu::entries(const DetailSheetState& state,
                                                         const QList<CleanupEntry>& idleEntries,
                                                         qint64 idleDays) {
    const QList<CleanupEntry>& all = state.item.entries;
    QList<Entry> menu;

    // The entry exists as soon as some entry has a verdict, but is enabled only with something to
    // pick: if the verdicts are all keep, it reads "Safe to remove (0)" and is disabled.
    if (state.hasVerdicts()) {
        const QSet<QString> picks = safePicks(state);
        const qint64 n = state.safeEntries().size();
        menu.append({Entry::Kind::safe, translatedFormat(QStringLiteral("Safe to remove (%lld)"), {n}), n > 0,
                     picks});
    }

    // Blocked entries go before the count is taken, so the number matches what can be picked: of 5
    // idle entries with 2 blocked, the menu says 3.
    QList<CleanupEntry> idle;
    for (const auto& e : idleEntries)
        if (!e.blocked) idle.append(e);
    menu.append({Entry::Kind::untouched,
                 translatedFormat(QStringLiteral("Untouched %@ (%lld)"),
                                  {IdleLabel::text(idleDays), qint64(idle.size())}),
                 !idle.isEmpty(), unblockedKeys(idle)});

    QList<CleanupEntry> tagged;
    for (const auto& e : all)
        if (carriesUnusedOrGeneratedTag(e)) tagged.append(e);
    // This entry shows no count and stays enabled without a match; choosing it then installs an
    // empty set, which clears the picks.
    menu.append({Entry::Kind::tagged, translated(QStringLiteral("Tagged unused, missing or generated")), true,
                 unblockedKeys(tagged)});

    menu.append({Entry::Kind::divider, QString(), true, {}});

    // With 10 entries of which 2 are blocked, 8 < 10 adds the suffix; with none blocked, or no
    // entries, the text is just "All".
    qsizetype unblocked = 0;
    for (const auto& e : all)
        if (!e.blocked) ++unblocked;
    const QString suffix = unblocked < all.size() ? QStringLiteral(" that can be cleaned") : QString();
    menu.append(
        {Entry::Kind::all, translatedFormat(QStringLiteral("All%@"), {suffix}), true, unblockedKeys(all)});
    menu.append({Entry::Kind::none, translated(QStringLiteral("None")), true, {}});
    return menu;
}

bool DetailSelectMenu::showsSelectSafe(const DetailSheetState& state) {
    return !DetailSheetState::cleansWhole(state.item) && !state.safeEntries().isEmpty();
}

QSet<QString> DetailSelectMenu::safePicks(const DetailSheetState& state) {
    return DetailSheetState::pickKeys(state.safeEntries());
}

// The totals come in the fixed order of this loop. With 500 bytes safe, 0 to check and 20 to keep,
// the result has two totals, safe and keep.
QList<DetailSelectMenu::Total> DetailSelectMenu::adviceTotals(const DetailSheetState& state) {
    QList<Total> totals;
    for (Verdict v : {Verdict::safe, Verdict::review, Verdict::keep}) {
        const qint64 bytes = state.bytes(v);
        if (bytes > 0) totals.append({v, bytes, caption(v)});
    }
    return totals;
}
