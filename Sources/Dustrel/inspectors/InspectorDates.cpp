/*
 * Reads date texts that carry a zone and gives them back in UTC. Each parser matches one strict
 * pattern whose first six captures are year to second, turns the zone into signed seconds with
 * offset(), and lets fromParts build the date. Text that doesn't match, or an impossible date such
 * as February 30, yields no date.
 */
#include "inspectors/InspectorDates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

OptDate fromParts(const QRegularExpressionMatch& m, int offsetSeconds) {
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The clock time belongs to the text's own zone: 10:20:30 at +0200 is 7200 seconds east, so
    // toUTC() gives 08:20:30.
    const QDateTime local(date, time, QTimeZone(offsetSeconds));
    if (!local.isValid()) return std::nullopt;
    return local.toUTC();
}

int offset(const QString& sign, const QString& hours, const QString& minutes) {
    const int seconds = hours.toInt() * 3600 + minutes.toInt() * 60;
    return sign == QLatin1String("-") ? -seconds : seconds;
}

} // namespace

OptDate InspectorDates::iso8601(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):?(\\d{2}))$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Capture 7 holds "Z"; only when it's empty do captures 8 to 10 hold a numeric zone.
    return fromParts(m, m.captured(7).isEmpty() ? offset(m.captured(8), m.captured(9), m.captured(10)) : 0);
}

OptDate InspectorDates::docker(const QString& text) {
    if (text.size() < 25) return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
    const auto m = pattern.match(text.left(25));
    if (!m.hasMatch()) return std::nullopt;
    return fromParts(m, offset(m.captured(7), m.captured(8), m.captured(9)));
}
