/*
 * Draws a rounded check box of fixed size and wraps it in a button widget. The drawing lives in
 * one static method that paintEvent() calls with the widget's own state, so other painted views
 * can draw the same box without a widget.
 */
#include "ui/kit/CheckBox.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal side = 17;
constexpr qreal lineWidth = 1.2;
} // namespace

CheckBox::CheckBox(bool o, QWidget* parent) : QAbstractButton(parent), on(o) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Repaints but emits no signal, so an owner may call it from its clicked() handler.
void CheckBox::setOn(bool o) {
    on = o;
    update();
}

void CheckBox::paint(QPainter& painter, const QRectF& area, bool on) {
    // The box keeps its size and is centred, whatever the size of `area`.
    const QRectF square(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QColor ink = ViewTheme::color(Theme::ink());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(square, 4, 4);
    if (on) painter.fillPath(box, ink);
    // An inner border: the stroke lies inside the square.
    const qreal inset = lineWidth / 2;
    QPainterPath border;
    // Half of 1.2 is 0.6: the path moves in by that much and its radius drops to 3.4, which keeps
    // both corner arcs concentric.
    border.addRoundedRect(square.adjusted(inset, inset, -inset, -inset), 4 - inset, 4 - inset);
    painter.strokePath(border, QPen(on ? ink : ViewTheme::secondaryLabel(0.45), lineWidth));
    if (on)
        Symbols::paint(painter, square, QStringLiteral("checkmark"), ViewTheme::color(Theme::inkInverse()),
                       10);
    painter.restore();
}

QSize CheckBox::sizeHint() const {
    return QSize(int(side), int(side));
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), on);
}
