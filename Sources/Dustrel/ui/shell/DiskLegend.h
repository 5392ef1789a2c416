#pragma once

#include "ui/shell/DiskBarPart.h"

#include <QWidget>
#include <optional>

// The legend of the disk bar: every segment with its size, its share of the
// disk and a one-line explanation.
class DiskLegend : public QWidget {
    Q_OBJECT
public:
    DiskLegend(const QList<DiskBarPart>& parts, qint64 total, std::optional<int> hovered,
               QWidget* parent = nullptr);

private:
    QList<DiskBarPart> parts;
    qint64 total;
    std::optional<int> hovered;
};
