/*
 * Orders version texts by the integers in them and names Android releases by API level. A text is
 * cut into its runs of digits, two such lists are compared place by place, and the search for the
 * newest keeps a running best by that comparison. Other characters only separate numbers, so
 * "v1.2" equals "1.2".
 */
#include "inspectors/Version.h"

#include <array>
#include <utility>

namespace {

bool isPlainDigits(const QString& piece) {
    for (QChar c : piece)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

QList<qint64> Version::parts(const QString& text) {
    QList<qint64> out;
    QString piece;
    auto flush = [&] {
        if (piece.isEmpty()) return;
        bool ok = false;
        // isNumber() also accepts digits of other scripts; a run holding one leaves ok false and
        // is dropped whole, as is a number too large for 64 bits.
        const qint64 value = isPlainDigits(piece) ? piece.toLongLong(&ok) : 0;
        if (ok) out.append(value);
        piece.clear();
    };
    for (QChar c : text) {
        if (c.isNumber())
            piece += c;
        else
            flush();
    }
    // The last run has no separator after it that would flush it.
    flush();
    return out;
}

bool Version::less(const QString& a, const QString& b) {
    // A text without numbers gives an empty list and so equals "0".
    const QList<qint64> pa = parts(a), pb = parts(b);
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y;
    }
    return false;
}

std::optional<QString> Version::newest(const QStringList& list) {
    if (list.isEmpty()) return std::nullopt;
    QString best = list.first();
    for (qsizetype i = 1; i < list.size(); ++i)
        if (less(best, list[i])) best = list[i];
    return best;
}

QString Version::android(int level) {
    static const std::array<std::pair<int, const char*>, 17> releases{{
        {21, "5.0"},
        {22, "5.1"},
        {23, "6"},
        {24, "7.0"},
        {25, "7.1"},
        {26, "8.0"},
        {27, "8.1"},
        {28, "9"},
        {29, "10"},
        {30, "11"},
        {31, "12"},
        {32, "12L"},
        {33, "13"},
        {34, "14"},
        {35, "15"},
        {36, "16"},
        {37, "17"},
    }};
    for (const auto& [api, name] : releases)
        if (api == level)
            return QStringLiteral("Android ") + QLatin1String(name) + QStringLiteral(" \u00B7 API ") +
                   QString::number(level);
    return QStringLiteral("API ") + QString::number(level);
}
