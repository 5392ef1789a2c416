#include "model/Localization.h"

#include <QCoreApplication>

QString translated(const QString& key) {
    return QCoreApplication::translate("Dustrel", key.toUtf8().constData());
}

QString translatedFormat(const QString& key, const QVariantList& values) {
    QString text = translated(key);
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && next < values.size()) {
            if (text.mid(i, 2) == QLatin1String("%@")) {
                out += values[next++].toString();
                i += 1;
                continue;
            }
            if (text.mid(i, 4) == QLatin1String("%lld")) {
                out += QString::number(values[next++].toLongLong());
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString AppLocalization::language() { return QStringLiteral("en"); }
Qt::LayoutDirection AppLocalization::direction() { return Qt::LeftToRight; }
