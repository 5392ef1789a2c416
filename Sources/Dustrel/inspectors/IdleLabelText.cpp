#include "inspectors/IdleLabelText.h"

#include "model/Localization.h"
#include "platform/Clock.h"

QString IdleLabelText::since(const OptDate& date) {
    if (!date) return translated(QStringLiteral("in a long time"));
    // Truncated toward zero, so a date in the future gives a negative count.
    const qint64 days = date->secsTo(Clock::now()) / 86'400;
    if (days >= 730) return translatedFormat(QStringLiteral("for %lld years"), {days / 365});
    if (days >= 365) return translated(QStringLiteral("for over a year"));
    return translatedFormat(QStringLiteral("for %lld months"), {days < 60 ? qint64(1) : days / 30});
}
