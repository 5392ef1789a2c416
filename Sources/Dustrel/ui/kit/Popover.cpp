/*
 * Builds one outline from panel and arrow and uses it both to paint the window and, without
 * compositing, to mask it. Moving the arrow, resizing and showing each recompute the mask, since
 * the outline depends on the size and the tip.
 */
#include "ui/kit/Popover.h"

#include "ui/kit/Compositing.h"
#include "ui/kit/ViewTheme.h"

#include <QPainter>
#include <algorithm>

Popover::Popover(qreal arrowHalf, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), arrowHalf(arrowHalf) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void Popover::setArrowX(qreal x) {
    tipX = x;
    cutToShape();
    update();
}

QPainterPath Popover::outline() const {
    // The half point keeps the 1-point border inside the window.
    const QRectF panel = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(panel, radius, radius);
    const qreal x =
        std::clamp(tipX, radius + arrowHalf, std::max(radius + arrowHalf, width() - radius - arrowHalf));
    QPainterPath arrow;
    // The base dips 1 into the panel so that the shapes overlap and unite without a line between
    // them.
    arrow.moveTo(x - arrowHalf, panel.top() + 1);
    arrow.lineTo(x, 0.5);
    arrow.lineTo(x + arrowHalf, panel.top() + 1);
    arrow.closeSubpath();
    return path.united(arrow);
}

void Popover::cutToShape() {
    if (!isVisible()) return; // decided when shown, on the screen it shows on
    if (Compositing::active())
        clearMask();
    else
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void Popover::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    cutToShape();
}

void Popover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    cutToShape();
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = outline();
    p.fillPath(path, ViewTheme::color(Theme::card()));
    p.strokePath(path, QPen(ViewTheme::color(Theme::border()), 1));
}
