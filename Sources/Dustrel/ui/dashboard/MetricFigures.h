#pragma once

#include "ui/dashboard/DiskBarParts.h"

#include <QColor>
#include <QString>
#include <optional>

// The four figures of the summary bar, as data: what each shows and which of
// them carry a hover preview or a tooltip.
struct MetricFigure {
    QString title;
    std::optional<QColor> dot;
    qint64 bytes = 0;
    QString suffix;
    QColor suffixColor;
    QString tooltip;   // empty: none
    QString previewID; // the highlight owner of the hover preview; empty: none
    QList<CleanupItem> previewItems;
};

namespace MetricFigures {
// Left to right: free after cleanup, safe to remove, needs review, not scanned.
QList<MetricFigure> figures(const DiskBarParts::Figures& figures);
} // namespace MetricFigures
