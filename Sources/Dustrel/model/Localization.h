#pragma once

#include <QString>
#include <QVariantList>

// Looks a text up in the string tables of the interface language; a missing
// translation gives the key itself.
QString translated(const QString& key);

// Looks up `key` and fills its "%@" (text) and "%lld" (integer) slots in order.
QString translatedFormat(const QString& key, const QVariantList& values);

namespace AppLocalization {
// The interface language code, e.g. "en", "de".
QString language();
// Qt::LeftToRight or Qt::RightToLeft for the interface language.
Qt::LayoutDirection direction();
} // namespace AppLocalization
