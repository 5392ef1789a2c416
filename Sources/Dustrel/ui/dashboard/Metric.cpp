/*
 * Paints one figure with its title and suffix, and rolls the number when its text changes.
 * setFigure() keeps the old text in `previousNumber` and starts the animation, whose ticks move
 * `roll` from 0 to 1 and request repaints. paintEvent() then blends the old and new text according
 * to `roll`. The title, suffix and tooltip switch to the new figure at once.
 */
#include "ui/dashboard/Metric.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal padH = 20;
constexpr qreal padV = 16;
constexpr qreal stackGap = 8;
constexpr qreal dotSide = 7;
constexpr qreal titleGap = 6;

QFont titleFont() {
    return ViewTheme::font(12.5);
}
QFont numberFont() {
    return ViewTheme::monospacedFont(26, QFont::Bold);
}
QFont suffixFont() {
    return ViewTheme::monospacedFont(12);
}
} // namespace

Metric::Metric(const MetricFigure& figure, QWidget* parent) : QWidget(parent), shown(figure) {
    // Reached with Tab, which shows what the figure counts as the pointer does.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(figure.tooltip);
    // With both texts equal, paintEvent() takes the plain path, so the first figure appears
    // without a roll.
    previousNumber = numberText(figure.bytes);
    rollAnimation.setDuration(250);
    rollAnimation.setEasingCurve(QEasingCurve::InOutQuad);
    rollAnimation.setStartValue(0.0);
    rollAnimation.setEndValue(1.0);
    connect(&rollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        roll = v.toReal();
        update();
    });
}

QString Metric::numberText(qint64 bytes) {
    const Bytes::Parts parts = Bytes::parts(bytes);
    return translatedFormat(QStringLiteral("%@ %@"), {parts.value, parts.unit});
}

void Metric::setFigure(const MetricFigure& figure) {
    // Taken before `shown` is overwritten. Texts are compared, not bytes, so a change too small to
    // alter the written number causes no roll.
    const QString before = numberText(shown.bytes);
    const QString after = numberText(figure.bytes);
    shown = figure;
    setToolTip(figure.tooltip);
    if (before != after && isVisible()) {
        previousNumber = before;
        roll = 0;
        // start() does nothing on a running animation, so it is stopped first to begin again from
        // 0.
        rollAnimation.stop();
        rollAnimation.start();
    } else if (rollAnimation.state() != QAbstractAnimation::Running) {
        // Reached only while no roll is running: an update with the same text lets a running one
        // finish instead of cutting it short.
        previousNumber = after;
        roll = 1;
    }
    update();
}

QSize Metric::sizeHint() const {
    const qreal title = QFontMetricsF(titleFont()).height();
    const qreal number = QFontMetricsF(numberFont()).height();
    const QString text = numberText(shown.bytes);
    // The 6 is the gap between number and suffix that paintEvent() uses as well. The title isn't
    // counted, because it is elided when space runs out.
    const qreal w = QFontMetricsF(numberFont()).horizontalAdvance(text) + 6 +
                    QFontMetricsF(suffixFont()).horizontalAdvance(shown.suffix);
    return QSize(int(std::ceil(2 * padH + w)), int(std::ceil(2 * padV + title + stackGap + number)));
}

QSize Metric::minimumSizeHint() const {
    // Lets the width shrink to the bare padding while the height stays fixed.
    return QSize(int(2 * padH), sizeHint().height());
}

void Metric::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = isRightToLeft();
    const qreal innerW = width() - 2 * padH;
    // Turns an offset from the leading edge into a left coordinate. With an inner width of 200, an
    // offset of 13 and a width of 50, it gives 33 left to right and 157 right to left.
    const auto place = [&](qreal x, qreal w) { return rtl ? padH + innerW - x - w : padH + x; };

    // Title row.
    const QFontMetricsF tm(titleFont());
    qreal x = 0;
    const qreal titleH = tm.height();
    if (shown.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*shown.dot);
        p.drawEllipse(QRectF(place(x, dotSide), padV + (titleH - dotSide) / 2, dotSide, dotSide));
        x += dotSide + titleGap;
    }
    p.setFont(titleFont());
    p.setPen(ViewTheme::secondaryLabel());
    // The max keeps the available width from going negative when the widget is narrower than its
    // padding and dot.
    const QString title = tm.elidedText(shown.title, Qt::ElideRight, std::max<qreal>(0, innerW - x));
    const qreal titleW = tm.horizontalAdvance(title);
    p.drawText(QRectF(place(x, titleW), padV, titleW + 1, titleH), Qt::AlignLeft | Qt::AlignVCenter, title);

    // Number and suffix on one baseline.
    const QFontMetricsF nm(numberFont());
    const qreal top = padV + titleH + stackGap;
    const qreal baseline = top + nm.ascent();
    const QString number = numberText(shown.bytes);
    const qreal numberW = nm.horizontalAdvance(number);
    const qreal nx = place(0, numberW);
    p.setFont(numberFont());
    // Confines drawing to the number's own line, so that rolling characters vanish at its edges
    // instead of running into the title.
    p.setClipRect(QRectF(0, top, width(), nm.height()));
    if (roll >= 1 || previousNumber == number) {
        p.setPen(ViewTheme::primaryLabel());
        p.drawText(QPointF(nx, baseline), number);
    } else {
        // Each changed character slides up out of sight while its successor slides in from below.
        const qreal shift = nm.height() * roll;
        // One step fits every character because the number font is monospaced; a proportional font
        // would break the columns.
        const qreal advance = nm.horizontalAdvance(QLatin1Char('0'));
        const int n = int(std::max(number.size(), previousNumber.size()));
        for (int i = 0; i < n; ++i) {
            // Characters are paired by position from the left, and a null one stands for the end
            // of the shorter text. From "12 GB" to "15 GB" only the second character moves.
            const QChar now = i < number.size() ? number[i] : QChar();
            const QChar before = i < previousNumber.size() ? previousNumber[i] : QChar();
            const qreal cx = nx + i * advance;
            if (now == before) {
                p.setPen(ViewTheme::primaryLabel());
                p.drawText(QPointF(cx, baseline), QString(now));
                continue;
            }
            if (!before.isNull()) {
                p.setPen(ViewTheme::primaryLabel(1 - roll));
                p.drawText(QPointF(cx, baseline - shift), QString(before));
            }
            if (!now.isNull()) {
                p.setPen(ViewTheme::primaryLabel(roll));
                // At a `roll` of 0.25 and a line height of 40, the old character is 10 points up
                // and the new one still 30 points below the baseline.
                p.drawText(QPointF(cx, baseline + nm.height() - shift), QString(now));
            }
        }
    }
    // The suffix and the focus ring lie partly outside the number's line, so the clip has to go
    // first.
    p.setClipping(false);
    const QFontMetricsF sm(suffixFont());
    const qreal sw = sm.horizontalAdvance(shown.suffix);
    p.setFont(suffixFont());
    p.setPen(shown.suffixColor);
    // Placed by the new number's width, even while the old one is still rolling out.
    p.drawText(QPointF(place(numberW + 6, sw), baseline), shown.suffix);
    if (hasFocus()) FocusRing::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), 6);
}

void Metric::focusInEvent(QFocusEvent* event) {
    // The base handler requests the repaint that brings the ring drawn in paintEvent() on screen.
    QWidget::focusInEvent(event);
    FocusRing::reveal(this, rect());
}
