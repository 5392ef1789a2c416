#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Numeric order of dotted version texts, and the names of Android releases.
namespace Version {
// The runs of number characters of the text, as integers; runs that are not
// plain decimal digits or do not fit are dropped ("8.5-rc-1" gives 8, 5, 1).
QList<qint64> parts(const QString& text);
// Position by position, a missing position counting as 0: "1.2" equals "1.2.0", "1.9" < "1.10".
bool less(const QString& a, const QString& b);
// The greatest version; of equal versions the first one wins.
std::optional<QString> newest(const QStringList& list);
// "Android 14 · API 34" for a known level, else "API 20".
QString android(int level);
} // namespace Version
