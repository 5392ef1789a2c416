#include "ui/kit/RelativeDate.h"

#include <QLocale>
#include <QVarLengthArray>
#include <unicode/ureldatefmt.h>

RelativeDate::Span RelativeDate::span(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = now.secsTo(date);
    const qint64 distance = seconds < 0 ? -seconds : seconds;
    const struct {
        qint64 size;
        Unit unit;
    } units[] = {{365 * 86'400, Unit::year}, {30 * 86'400, Unit::month}, {7 * 86'400, Unit::week},
                 {86'400, Unit::day},        {3'600, Unit::hour},        {60, Unit::minute}};
    for (const auto& u : units)
        if (distance >= u.size) return {u.unit, seconds / u.size};
    return {Unit::second, seconds};
}

namespace {
URelativeDateTimeUnit icuUnit(RelativeDate::Unit unit) {
    switch (unit) {
    case RelativeDate::Unit::year:
        return UDAT_REL_UNIT_YEAR;
    case RelativeDate::Unit::month:
        return UDAT_REL_UNIT_MONTH;
    case RelativeDate::Unit::week:
        return UDAT_REL_UNIT_WEEK;
    case RelativeDate::Unit::day:
        return UDAT_REL_UNIT_DAY;
    case RelativeDate::Unit::hour:
        return UDAT_REL_UNIT_HOUR;
    case RelativeDate::Unit::minute:
        return UDAT_REL_UNIT_MINUTE;
    case RelativeDate::Unit::second:
        break;
    }
    return UDAT_REL_UNIT_SECOND;
}

QByteArray localeName() {
    const QLocale locale;
    return locale.language() == QLocale::C ? QByteArrayLiteral("en_US") : locale.name().toLatin1();
}
} // namespace

QString RelativeDate::text(const QDateTime& date, const QDateTime& now) {
    const Span s = span(date, now);
    UErrorCode status = U_ZERO_ERROR;
    URelativeDateTimeFormatter* formatter = ureldatefmt_open(
        localeName().constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status);
    if (U_FAILURE(status)) return {};
    QVarLengthArray<UChar, 64> buffer(64);
    int32_t length =
        ureldatefmt_format(formatter, double(s.count), icuUnit(s.unit), buffer.data(), 64, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        buffer.resize(length + 1);
        length = ureldatefmt_format(formatter, double(s.count), icuUnit(s.unit), buffer.data(),
                                    int32_t(buffer.size()), &status);
    }
    ureldatefmt_close(formatter);
    if (U_FAILURE(status)) return {};
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}
