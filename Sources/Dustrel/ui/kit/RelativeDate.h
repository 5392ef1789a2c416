#pragma once

#include <QDateTime>
#include <QString>

// A date relative to now in the user's language, with named forms where the
// language has them ("yesterday", "now") and wide unit names ("5 minutes ago").
namespace RelativeDate {

enum class Unit { second, minute, hour, day, week, month, year };

// The largest unit that fits the distance, and the whole count of it (negative
// for the past).
struct Span {
    Unit unit = Unit::second;
    qint64 count = 0;
    friend bool operator==(const Span&, const Span&) = default;
};
Span span(const QDateTime& date, const QDateTime& now);

QString text(const QDateTime& date, const QDateTime& now);

} // namespace RelativeDate
