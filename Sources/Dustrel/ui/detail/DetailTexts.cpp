/*
 * Picks the wording and tones for the parts of the detail sheet that surround its entries. Each
 * function works from its arguments alone and keeps no state.
 */
#include "ui/detail/DetailTexts.h"

#include "app/AgeLabel.h"
#include "app/Highlight.h"
#include "model/Bytes.h"
#include "model/Localization.h"

QList<DetailTexts::ChipText> DetailTexts::headerChips(const CleanupItem& item) {
    QList<ChipText> chips;
    // Only Safety::review gets the review tone; other values look safe. The empty category makes
    // this chip take its colour from the tone.
    chips.append({SafetyInfo::label(item.safety), std::nullopt,
                  item.safety == Safety::review ? DetailTone::review : DetailTone::safe});
    chips.append({CategoryInfo::label(item.category), item.category, DetailTone::secondary});
    if (isManualStep(item) && DetailSheetState::cleansWhole(item))
        chips.append({translated(QStringLiteral("Manual step")), std::nullopt, DetailTone::secondary});
    return chips;
}

std::optional<QString> DetailTexts::idleLine(qint64 idleBytes, qint64 idleDays) {
    // Zero or negative bytes give no line at all, rather than a "0" text.
    if (idleBytes <= 0) return std::nullopt;
    return translatedFormat(QStringLiteral("%@ untouched %@"),
                            {Bytes::format(idleBytes), IdleLabel::text(idleDays)});
}

QString DetailTexts::countText(const CleanupItem& item) {
    if (item.isProject) return translated(QStringLiteral("Dependencies"));
    // Projects have already returned, so n counts plain entries: 1 gives "location", while 0 and 2
    // give "locations".
    const qint64 n = item.entries.size();
    return translatedFormat(QStringLiteral("%lld %@"),
                            {n, n == 1 ? QStringLiteral("location") : QStringLiteral("locations")});
}

QString DetailTexts::emptyText(const QString& effectiveQuery) {
    return effectiveQuery.isEmpty() ? translated(QStringLiteral("Nothing to show."))
                                    : translated(QStringLiteral("No match."));
}
