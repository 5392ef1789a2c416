#pragma once

#include <QString>

namespace Bytes {
struct Parts {
    QString value;
    QString unit;
};
// Decimal units, e.g. "1.2 GB"; zero is "0 bytes".
QString format(qint64 bytes);
Parts parts(qint64 bytes);
} // namespace Bytes
