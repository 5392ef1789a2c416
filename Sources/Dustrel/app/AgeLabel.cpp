/*
 * Turns elapsed time into words by whole-number division, counting a month as 30 days and a year
 * as 365.
 */
#include "app/AgeLabel.h"

#include "model/Localization.h"
#include "platform/Clock.h"

QString AgeLabel::text(const QDateTime& date) {
    // Full 24-hour spans, not calendar days: 23 hours ago is 0 and reads as today, as does a
    // future date.
    const qint64 days = date.secsTo(Clock::now()) / 86'400;
    if (days < 1) return translated(QStringLiteral("today"));
    if (days == 1) return translated(QStringLiteral("yesterday"));
    if (days < 30) return translatedFormat(QStringLiteral("%lld days ago"), {days});
    if (days < 60) return translated(QStringLiteral("1 month ago"));
    if (days < 365) return translatedFormat(QStringLiteral("%lld months ago"), {days / 30});
    if (double(days) / 365.0 < 2) return translated(QStringLiteral("1 year ago"));
    return translatedFormat(QStringLiteral("%lld years ago"), {days / 365});
}

QString IdleLabel::text(qint64 days) {
    if (days < 365) return QStringLiteral("for %1+ months").arg(days / 30);
    // 729 days gives 1 without the "s", 730 gives 2 with it.
    return QStringLiteral("for %1+ year%2")
        .arg(days / 365)
        .arg(days >= 730 ? QStringLiteral("s") : QString());
}
