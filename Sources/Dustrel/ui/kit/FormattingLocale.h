#pragma once

#include <QByteArray>
#include <QLocale>

// The locale that dates, counts and sorted names follow: the interface locale,
// with the neutral "C" locale read as US English, which has real date styles,
// digit grouping and a collation order.
namespace FormattingLocale {

QLocale locale();
// The same as ICU names it, e.g. "de_DE".
QByteArray icuName();

} // namespace FormattingLocale
