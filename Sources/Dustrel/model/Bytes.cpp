#include "model/Bytes.h"

#include <cmath>

namespace {

struct Unit {
    const char* name;
    int fractionDigits;
};

// Whole numbers up to kilobytes, one decimal for megabytes, two above.
constexpr Unit kUnits[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};

QString number(double value, int fractionDigits) {
    QString text = QString::number(value, 'f', fractionDigits);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

} // namespace

QString Bytes::format(qint64 bytes) {
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // The magnitude as unsigned, so that the smallest 64-bit value has one too.
    const quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    if (magnitude < 1000)
        return sign + QString::number(magnitude) +
               (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    double value = double(magnitude);
    for (size_t i = 0; i < std::size(kUnits); ++i) {
        value /= 1000.0;
        const double scale = std::pow(10.0, kUnits[i].fractionDigits);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes rounds to 1,000 KB, which shows as the next unit.
        if (rounded < 1000.0 || i + 1 == std::size(kUnits))
            return sign + number(rounded, kUnits[i].fractionDigits) + QLatin1Char(' ') +
                   QLatin1String(kUnits[i].name);
    }
    return QString(); // not reached
}

Bytes::Parts Bytes::split(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    Parts parts;
    parts.value = text.mid(start, end - start);
    if (end < text.size()) parts.unit = text.mid(end + 1);
    return parts;
}

Bytes::Parts Bytes::parts(qint64 bytes) {
    return split(format(bytes));
}
