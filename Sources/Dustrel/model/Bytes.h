#pragma once

#include <QString>

// Byte counts as text. The text is the same in every locale (digits with "." as
// the decimal point, English unit words), so reports compare across machines.
namespace Bytes {
struct Parts {
    QString value;
    QString unit;
};
// Decimal units (powers of 1000), e.g. "1.2 GB"; zero is "0 bytes".
QString format(qint64 bytes);
// format() split into the number and the unit word.
Parts parts(qint64 bytes);
// Splits a formatted text at its first white space after the number.
Parts split(const QString& text);
} // namespace Bytes
