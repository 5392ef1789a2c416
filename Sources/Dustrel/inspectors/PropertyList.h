#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// Reads property lists in XML or binary form. Strings become QString, dates
// QDateTime (UTC), integers qint64, reals double, booleans bool, data
// QByteArray, arrays QVariantList and dictionaries QVariantMap.
namespace PropertyList {
// The top-level dictionary of the file, or nothing when the file cannot be
// read, is no property list, or its top level is not a dictionary.
std::optional<QVariantMap> dictionary(const QString& path);
std::optional<QVariantMap> dictionaryFromData(const QByteArray& data);
} // namespace PropertyList
