/*
 * Paints a ring around a control and scrolls its nearest scroll area to show it.
 */
#include "ui/kit/FocusRing.h"

#include "ui/kit/ViewTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr qreal ringWidth = 2;
}

QColor FocusRing::color() {
    return ViewTheme::systemBlue(0.75);
}

void FocusRing::paint(QPainter& painter, const QRectF& around, qreal radius) {
    const qreal half = ringWidth / 2;
    QPainterPath ring;
    // The stroke is centred on its path, so moving out by half its width puts the inner edge on
    // `around`; the radius grows by the same 1.
    ring.addRoundedRect(around.adjusted(-half, -half, half, half), radius + half, radius + half);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(ring, QPen(color(), ringWidth));
    painter.restore();
}

void FocusRing::reveal(QWidget* widget, const QRect& rect, int topInset, int margin) {
    if (rect.isNull()) return;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget()) continue;
        const QRect shown(widget->mapTo(area->widget(), rect.topLeft()), rect.size());
        QScrollBar* bar = area->verticalScrollBar();
        const int view = area->viewport()->height();
        const int top = shown.top() - margin - topInset;
        // QRect::bottom() is top + height - 1, hence the 1. For a rect at 300, 20 high, with
        // margin 8, this is 328; a view of 200 at value 0 scrolls to 128.
        const int bottom = shown.bottom() + 1 + margin;
        int value = bar->value();
        // The top wins when the view is too short for both.
        if (bottom > value + view) value = bottom - view;
        if (top < value) value = top;
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
        // Stops at the innermost scroll area; outer ones stay where they are.
        return;
    }
}
