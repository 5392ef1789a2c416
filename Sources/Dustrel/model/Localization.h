#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Looks a text up in the string tables of the interface language, the English
// text being the key; the empty text and a missing translation give the text
// itself.
QString translated(const QString& key);

// Looks up `key` and fills its "%@" (text) and "%lld" (integer) slots in order.
// Slots beyond the given values stay as written; inserted values are never
// scanned for slots themselves.
QString translatedFormat(const QString& key, const QVariantList& values);

namespace AppLocalization {
// The interface language code, e.g. "en", "de"; computed once.
QString language();
// Qt::LeftToRight or Qt::RightToLeft for the interface language; computed once.
Qt::LayoutDirection direction();

// The languages the program carries string tables for: "en" (the keys
// themselves) and every ":/translations/dustrel_<code>.qm".
QStringList availableLocalizations();
// The first of `available` in the order of the user's `preferences` (codes such
// as "de-DE" or "pt_BR"; an exact match first, then the language alone); "en"
// when none matches.
QString preferredLocalization(const QStringList& available, const QStringList& preferences);
// Loads the string table of language() into the running application; false
// when there is none (English needs none).
bool installTranslator();
} // namespace AppLocalization
