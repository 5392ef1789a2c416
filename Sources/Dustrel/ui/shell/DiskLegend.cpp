/*
 * Keeps its own copies of the parts, total and hovered number.
 */
#include "ui/shell/DiskLegend.h"

DiskLegend::DiskLegend(const QList<DiskBarPart>& parts, qint64 total, std::optional<int> hovered,
                       QWidget* parent)
    : QWidget(parent), parts(parts), total(total), hovered(hovered) {}
