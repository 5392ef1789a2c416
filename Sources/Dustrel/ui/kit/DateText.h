#pragma once

#include <QDateTime>
#include <QString>

// Dates in the styles of the user's locale, from ICU.
namespace DateText {
enum class Style { none, shortened, abbreviated, long_, full };

// The date in `date` style followed by the time in `time` style, arranged as
// the locale arranges them; `none` leaves that half out.
QString format(const QDateTime& moment, Style date, Style time);
// The fields of an ICU skeleton ("dMMMy": day, abbreviated month, year) in the
// locale's order and punctuation.
QString withSkeleton(const QDateTime& moment, const QString& skeleton);
} // namespace DateText
