/*
 * Paints a rounded panel with a border and a faint shadow as the background for the child widgets
 * laid out on it.
 */
#include "ui/kit/Card.h"

#include "ui/kit/ViewTheme.h"

#include <QPainter>
#include <QPainterPath>

Card::Card(QWidget* parent) : QWidget(parent) {
    // One pixel below for the shadow.
    setContentsMargins(0, 0, 0, 1);
}

// The box ends 1.5 above the bottom: half a pixel for the border's pen and one for the shadow,
// matching the margin set in the constructor.
void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    // Shadow: black at 3 %, one point down.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 8));
    p.drawRoundedRect(box.translated(0, 1), radius, radius);
    // The panel goes over the shadow, which then shows only along the lower edge.
    p.setBrush(ViewTheme::color(Theme::card()));
    p.setPen(QPen(ViewTheme::color(Theme::border()), 1));
    p.drawRoundedRect(box, radius, radius);
}
