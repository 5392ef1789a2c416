#include "ui/kit/Chip.h"

#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
QFont chipFont(bool small) {
    return ViewTheme::font(small ? 10 : 11, QFont::Medium);
}

QSizeF padding(bool small) {
    return small ? QSizeF(5, 1) : QSizeF(7, 2);
}
} // namespace

Chip::Chip(const QString& t, const QColor& c, bool s, QWidget* parent)
    : QWidget(parent), text(t), color(c), small(s) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSizeF Chip::sizeFor(const QString& text, bool small) {
    const QFontMetricsF metrics(chipFont(small));
    const QSizeF pad = padding(small);
    return QSizeF(metrics.horizontalAdvance(text) + 2 * pad.width(), metrics.height() + 2 * pad.height());
}

QList<Chip::Placed> Chip::fitRow(const QStringList& texts, bool small, qreal width, qreal gap) {
    QList<Placed> row;
    const QFontMetricsF metrics(chipFont(small));
    const qreal pad = 2 * padding(small).width();
    // Less than a letter and the ellipsis is not worth showing.
    const qreal least = pad + metrics.horizontalAdvance(QStringLiteral("M…"));
    qreal x = 0;
    for (const QString& text : texts) {
        const QSizeF size = sizeFor(text, small);
        const qreal room = width - x;
        if (size.width() <= room) {
            row.append({QRectF(x, 0, size.width(), size.height()), text});
            x += size.width() + gap;
            continue;
        }
        if (room >= least) {
            const QString shown = metrics.elidedText(text, Qt::ElideRight, room - pad);
            const qreal w = std::min(room, metrics.horizontalAdvance(shown) + pad);
            row.append({QRectF(x, 0, w, size.height()), shown});
        }
        break;
    }
    return row;
}

void Chip::paint(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                 bool small) {
    const QSizeF size = sizeFor(text, small);
    const QRectF box(rect.left(), rect.center().y() - size.height() / 2, std::min(size.width(), rect.width()),
                     size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = color;
    fill.setAlphaF(color.alphaF() * 0.12f);
    painter.fillPath(capsule, fill);
    painter.setFont(chipFont(small));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

QSize Chip::sizeHint() const {
    const QSizeF s = sizeFor(text, small);
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), text, color, small);
}
