/*
 * Draws a ring of fading ticks and advances it with a timer that showEvent starts and hideEvent
 * stops. The static paint keeps no state, so other code can draw a given frame without a widget.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/ViewTheme.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

Spinner::Spinner(qreal s, QWidget* parent) : QWidget(parent), side(s) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks on the spinner reach the widget beneath it, such as a busy button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker.setInterval(90);
    connect(&ticker, &QTimer::timeout, this, [this] {
        frame = (frame + 1) % frames;
        update();
    });
}

void Spinner::setColor(const QColor& c) {
    color = c;
    update();
}

void Spinner::paint(QPainter& painter, const QRectF& rect, const QColor& color, int frame) {
    const qreal size = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const qreal outer = size / 2;
    const qreal inner = outer * 0.45;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < frames; ++i) {
        // The tick at the current frame is darkest; the others fade behind it.
        const int age = (frame - i + frames) % frames;
        QColor tick = color;
        // At frame 2, tick 2 has age 0 and full alpha, tick 1 has age 1 and 0.9 of it, and tick 3
        // has age 7 and 0.3.
        tick.setAlphaF(color.alphaF() * float(1.0 - 0.8 * age / frames));
        QPen pen(tick, std::max(1.0, size / 9), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const qreal angle = qDegreesToRadians(-90.0 + 360.0 * i / frames);
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap adds half the pen width, so the line stops that much short of the edge.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - pen.widthF() / 2));
    }
    painter.restore();
}

QSize Spinner::sizeHint() const {
    const int s = int(std::ceil(side));
    return QSize(s, s);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), color.isValid() ? color : ViewTheme::secondaryLabel(), frame);
}

void Spinner::showEvent(QShowEvent*) {
    ticker.start();
}

void Spinner::hideEvent(QHideEvent*) {
    ticker.stop();
}
