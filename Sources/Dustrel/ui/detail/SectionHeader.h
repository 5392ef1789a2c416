#pragma once

#include "model/Models.h"

#include <QPainter>
#include <optional>

// The header above a group of entries with one verdict in the detail sheet's list.
struct SectionHeader {
    std::optional<Verdict> verdict; // none: the entries without a verdict
    qint64 bytes = 0;
    int count = 0;

    static qreal height();
    void paint(QPainter& painter, const QRectF& rect) const;
};
