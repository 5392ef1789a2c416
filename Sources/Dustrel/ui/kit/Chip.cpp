/*
 * Measures, arranges and paints short labels on capsules. sizeFor() is the shared measure:
 * sizeHint(), flow() and paint() all build on it, so the room reserved and the capsule drawn
 * agree. A view that paints its own chips calls flow() for rectangles and texts, then can hand
 * each to paint(). The widget passes its own fields to the same paint().
 */
#include "ui/kit/Chip.h"

#include "ui/kit/FlowLayout.h"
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
    // Padding counts on both sides: a small chip is 10 wider and 2 higher than its text.
    return QSizeF(metrics.horizontalAdvance(text) + 2 * pad.width(), metrics.height() + 2 * pad.height());
}

QList<Chip::Placed> Chip::flow(const QStringList& texts, bool small, qreal width, qreal gap, qreal lineGap) {
    QList<QSizeF> sizes;
    for (const QString& text : texts)
        sizes.append(sizeFor(text, small));
    const QFontMetricsF metrics(chipFont(small));
    const qreal pad = 2 * padding(small).width();
    QList<Placed> placed;
    qreal y = 0;
    // The row's items are indices into `sizes` and `texts`, which therefore must stay in the same
    // order.
    for (const FlowLayout::Row& line : FlowLayout::arrange(width, sizes, gap)) {
        qreal x = 0;
        for (const int i : line.items) {
            const QSizeF size = sizes[i];
            QString text = texts[i];
            qreal w = size.width();
            // A chip this wide has a row to itself, since arrange() lets nothing fit beside it.
            if (w > width) {
                // Only the text gives way, not the padding: a small chip in a width of 60 leaves
                // 50 for the text. The floor of 0 covers a width smaller than the padding.
                text = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width - pad));
                w = std::min(width, metrics.horizontalAdvance(text) + pad);
            }
            placed.append({QRectF(x, y, std::max<qreal>(0, w), size.height()), text});
            x += w + gap;
        }
        y += line.height + lineGap;
    }
    return placed;
}

void Chip::paint(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color,
                 bool small) {
    const QSizeF size = sizeFor(text, small);
    // Starts at the left edge and is centred vertically. A narrow `rect` narrows the capsule, but
    // the text is not elided here.
    const QRectF box(rect.left(), rect.center().y() - size.height() / 2, std::min(size.width(), rect.width()),
                     size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = color;
    // Scales the colour's own alpha, so an already translucent colour gets a fainter fill still.
    fill.setAlphaF(color.alphaF() * 0.12f);
    painter.fillPath(capsule, fill);
    painter.setFont(chipFont(small));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

QSize Chip::sizeHint() const {
    const QSizeF s = sizeFor(text, small);
    // Rounded up, since cutting 40.2 down to 40 would take room from the text.
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), text, color, small);
}
