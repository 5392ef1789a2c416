/*
 * Draws the legend by hand, without child widgets or a layout. The height is worked out in
 * contentHeight() and the drawing in paintEvent() walks down the same steps, so a change to
 * spacing, fonts or the footer has to be made in both. The small helpers above the class methods
 * supply the measurements both sides share. setParts() replaces the data, resizes the widget when
 * rows or the footer come or go, and asks for a repaint.
 */
#include "ui/dashboard/DiskLegend.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "ui/kit/ViewTheme.h"
#include "ui/dashboard/DiskBarParts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal padding = 14;
constexpr qreal spacing = 4;
constexpr qreal headerBelow = 6;
constexpr qreal rowPadH = 8;
constexpr qreal rowPadV = 6;
constexpr qreal swatch = 12;
constexpr qreal swatchTop = 2;
constexpr qreal swatchGap = 10;
// Width kept free for the percentage at the right edge, so the sizes end in one column however
// long the percentage is.
constexpr qreal percentBox = 34;
constexpr qreal lineGap = 2;
constexpr qreal defaultSpacing = 8;

QFont titleFont() {
    return ViewTheme::font(12.5, QFont::DemiBold);
}
QFont bytesFont() {
    return ViewTheme::monospacedFont(12.5, QFont::DemiBold);
}
QFont percentFont() {
    return ViewTheme::monospacedFont(11);
}
QFont detailFont() {
    return ViewTheme::font(11.5);
}

// Comes to 380 - 28 - 16 - 12 - 10 = 314 points, the same width paintEvent() reaches from the left
// as `tw`.
qreal textColumnWidth() {
    return DiskLegend::legendWidth - 2 * padding - 2 * rowPadH - swatch - swatchGap;
}

// The height of 1e6 is no real limit: only the column width decides where the text wraps. Font and
// wrapping must match the drawing of the detail in paintEvent(), or rows would overlap or gape.
qreal detailHeight(const QString& detail) {
    const QFontMetricsF m(detailFont());
    return m.boundingRect(QRectF(0, 0, textColumnWidth(), 1e6), Qt::TextWordWrap, detail).height();
}

// Three fonts share the line, so the tallest of them sets its height.
qreal titleLineHeight() {
    return std::max({QFontMetricsF(titleFont()).height(), QFontMetricsF(bytesFont()).height(),
                     QFontMetricsF(percentFont()).height()});
}

// The swatch sets a lower bound, so a row never gets shorter than the 14 points the swatch needs
// below the top padding.
qreal rowHeight(const DiskBarPart& part) {
    const qreal text = titleLineHeight() + lineGap + detailHeight(part.detail);
    return 2 * rowPadV + std::max(text, swatchTop + swatch);
}

// paintEvent() names these two fonts again for the heading and the total; both places have to
// agree.
qreal headerHeight() {
    return std::max(QFontMetricsF(ViewTheme::font(13, QFont::DemiBold)).height(),
                    QFontMetricsF(ViewTheme::monospacedFont(12)).height());
}

qreal footerLineHeight() {
    return std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(bytesFont()).height());
}

} // namespace

DiskLegend::DiskLegend(const QList<DiskBarPart>& parts, qint64 total, std::optional<int> hovered,
                       QWidget* parent)
    : QWidget(parent), parts(parts), total(total), hovered(hovered) {
    // The size hint is the only size a layout may give the widget, as the drawing doesn't adapt to
    // any other width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DiskLegend::setParts(const QList<DiskBarPart>& p, qint64 t, std::optional<int> h) {
    // Compares the new parts with the ones still stored, so it has to run before the members are
    // replaced.
    const bool resized =
        DiskBarParts::legendRows(p).size() != DiskBarParts::legendRows(parts).size() ||
        DiskBarParts::freeAfterCleanup(p).has_value() != DiskBarParts::freeAfterCleanup(parts).has_value();
    parts = p;
    total = t;
    hovered = h;
    if (resized) {
        // updateGeometry() tells a surrounding layout about the new hint; resize() applies it
        // where no layout manages the widget.
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

QString DiskLegend::percent(qint64 bytes) const {
    return DiskBarParts::percent(bytes, total);
}

qreal DiskLegend::contentHeight() const {
    qreal h = headerHeight() + headerBelow;
    for (const auto& part : DiskBarParts::legendRows(parts))
        h += spacing + rowHeight(part);
    // The footer's rule takes 4 + 4 + 1 + 4 + 4 = 17 points, which paintEvent() adds in two steps
    // of 8 and 9.
    if (DiskBarParts::freeAfterCleanup(parts)) h += spacing + 4 + 1 + 4 + spacing + footerLineHeight();
    return h;
}

QSize DiskLegend::sizeHint() const {
    // Rounded up, since rounding down could cut off the last fraction of a point.
    return QSize(int(legendWidth), int(std::ceil(contentHeight() + 2 * padding)));
}

void DiskLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal left = padding;
    const qreal right = legendWidth - padding;
    // `y` is the top of the next free space; each block below moves it on by exactly what
    // contentHeight() counts for it.
    qreal y = padding;

    // Header.
    const qreal hh = headerHeight();
    p.setFont(ViewTheme::font(13, QFont::DemiBold));
    p.setPen(ViewTheme::primaryLabel());
    p.drawText(QRectF(left, y, right - left, hh), Qt::AlignLeft | Qt::AlignVCenter,
               translated(QStringLiteral("Your disk")));
    p.setFont(ViewTheme::monospacedFont(12));
    p.setPen(ViewTheme::secondaryLabel());
    p.drawText(QRectF(left, y, right - left, hh), Qt::AlignRight | Qt::AlignVCenter, Bytes::format(total));
    y += hh + headerBelow;

    // Rows.
    const qreal lineH = titleLineHeight();
    for (const auto& part : DiskBarParts::legendRows(parts)) {
        y += spacing;
        const qreal h = rowHeight(part);
        // Compares ids rather than row numbers, because legendRows() leaves out empty parts and
        // rows shift up: without a part 3, part 2 stands in the third row.
        if (hovered && *hovered == part.id) {
            QPainterPath back;
            back.addRoundedRect(QRectF(left, y, right - left, h), 8, 8);
            p.fillPath(back, ViewTheme::primaryLabel(0.06));
        }
        const qreal x = left + rowPadH;
        const qreal top = y + rowPadV;
        QPainterPath sw;
        sw.addRoundedRect(QRectF(x, top + swatchTop, swatch, swatch), 3, 3);
        p.fillPath(sw, part.color);

        const qreal tx = x + swatch + swatchGap;
        const qreal tw = right - rowPadH - tx;
        const QRectF line(tx, top, tw, lineH);
        // All three texts sit on one baseline.
        const qreal baseline =
            top + QFontMetricsF(titleFont()).ascent() + (lineH - QFontMetricsF(titleFont()).height()) / 2;
        p.setPen(ViewTheme::primaryLabel());
        p.setFont(titleFont());
        p.drawText(QPointF(tx, baseline), part.title);
        p.setFont(percentFont());
        p.setPen(ViewTheme::secondaryLabel());
        const QString share = percent(part.bytes);
        const QFontMetricsF pm(percentFont());
        p.drawText(QPointF(line.right() - pm.horizontalAdvance(share), baseline), share);
        p.setFont(bytesFont());
        p.setPen(ViewTheme::primaryLabel());
        const QString size = Bytes::format(part.bytes);
        const qreal bw = QFontMetricsF(bytesFont()).horizontalAdvance(size);
        // Ends 34 + 8 = 42 points before the right edge of the line, clear of the percentage.
        p.drawText(QPointF(line.right() - percentBox - defaultSpacing - bw, baseline), size);

        p.setFont(detailFont());
        p.setPen(ViewTheme::secondaryLabel());
        // The extra point gives the wrapped text some slack over its measured height.
        p.drawText(QRectF(tx, top + lineH + lineGap, textColumnWidth(), detailHeight(part.detail) + 1),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, part.detail);
        y += h;
    }

    // Free after cleanup.
    if (const auto after = DiskBarParts::freeAfterCleanup(parts)) {
        y += spacing + 4;
        p.setPen(QPen(ViewTheme::color(Theme::border()), 1));
        // The half point centres the pen within the single point reserved for the rule.
        p.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
        y += 1 + 4 + spacing;
        // The inset of 8 on both sides equals rowPadH, so the footer lines up with the swatches
        // and percentages above.
        const QRectF line(left + 8, y, right - left - 16, footerLineHeight());
        p.setFont(titleFont());
        p.setPen(ViewTheme::primaryLabel());
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, translated(QStringLiteral("Free after cleanup")));
        p.setFont(bytesFont());
        p.setPen(ViewTheme::color(Theme::safe()));
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, *after);
    }
}
