#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One segment of the disk bar, identified by `id` (0 to 5, in bar order).
struct DiskBarPart {
    int id = 0;
    QString title;
    QString detail;
    QColor color;
    qint64 bytes = 0;
};
