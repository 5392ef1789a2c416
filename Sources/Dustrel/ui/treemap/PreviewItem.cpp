/*
 * Measures and paints one cleanup item: a head line, its first locations and, if there is one, a
 * line for the rest. The static height and paint take the same vertical steps, so a change to one
 * needs the same change in the other. A caller can therefore reserve space and draw rows without
 * creating widgets, while the widget itself only forwards to these two.
 */
#include "ui/treemap/PreviewItem.h"

#include "model/Bytes.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/PreviewText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
// indent is the badge's 18 plus the gap of 8 before the title, so the locations start exactly
// under the title; change them together.
constexpr qreal padX = 14, padY = 8, spacing = 5, badge = 18, indent = 26;

QFont titleFont() {
    return ViewTheme::font(12.5, QFont::Medium);
}
QFont sizeFont() {
    return ViewTheme::monospacedFont(12, QFont::DemiBold);
}
QFont entryFont() {
    return ViewTheme::monospacedFont(10.5);
}
QFont moreFont() {
    return ViewTheme::font(10.5);
}
qreal headHeight() {
    return std::max(badge, std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(sizeFont()).height()));
}
// Keeps the count within the entries: -1 gives 0, and 3 for an item with two entries gives 2.
// Height and the paint loop both rely on it.
qsizetype listed(const CleanupItem& item, int shown) {
    return std::min<qsizetype>(std::max(shown, 0), item.entries.size());
}
} // namespace

PreviewItem::PreviewItem(const CleanupItem& item, int shown, QWidget* parent)
    : QWidget(parent), item(item), shown(shown) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// With a head of 18 and text lines of 13, three locations and a closing line make 16 + 18 + 3 * 18
// + 18 = 106.
qreal PreviewItem::height(const CleanupItem& item, int shown) {
    qreal h = 2 * padY + headHeight();
    h += listed(item, shown) * (spacing + QFontMetricsF(entryFont()).height());
    if (PreviewText::moreLine(item, shown)) h += spacing + QFontMetricsF(moreFont()).height();
    return h;
}

void PreviewItem::paint(QPainter& p, const QRectF& rect, const CleanupItem& item, int shown) {
    // One painter may draw many rows in turn, so font, pen and hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal left = rect.left() + padX, right = rect.right() - padX;
    qreal y = rect.top() + padY;

    // Head: badge, title (one line), size at the trailing edge.
    const qreal head = headHeight();
    BrandIcon::paint(p, QRectF(left, y + (head - badge) / 2, badge, badge), item.brand);
    const QString size = Bytes::format(item.size);
    const QFontMetricsF sizeMetrics(sizeFont());
    const qreal sizeWidth = sizeMetrics.horizontalAdvance(size);
    p.setFont(sizeFont());
    p.setPen(ViewTheme::primaryLabel());
    // Drawing at a point sets the baseline, hence the added ascent: a head of 18 with text 14 high
    // and an ascent of 11 puts it at y + 2 + 11.
    p.drawText(QPointF(right - sizeWidth, y + (head - sizeMetrics.height()) / 2 + sizeMetrics.ascent()),
               size);
    const QFontMetricsF titleMetrics(titleFont());
    const qreal titleLeft = left + badge + 8;
    // The size is never shortened; the title takes what is left. In a 440 wide row with a size
    // text of 60 that is 426 - 60 - 8 - 40 = 318.
    const QString title =
        titleMetrics.elidedText(item.title, Qt::ElideRight, std::max(0.0, right - sizeWidth - 8 - titleLeft));
    p.setFont(titleFont());
    p.drawText(QPointF(titleLeft, y + (head - titleMetrics.height()) / 2 + titleMetrics.ascent()), title);
    y += head;

    // The first locations, each with its size.
    const QFontMetricsF entryMetrics(entryFont());
    p.setFont(entryFont());
    p.setPen(ViewTheme::secondaryLabel());
    for (qsizetype i = 0; i < listed(item, shown); ++i) {
        const CleanupEntry& entry = item.entries[i];
        y += spacing;
        const QString entrySize = Bytes::format(entry.size);
        const qreal entrySizeWidth = entryMetrics.horizontalAdvance(entrySize);
        const qreal baseline = y + entryMetrics.ascent();
        p.drawText(QPointF(right - entrySizeWidth, baseline), entrySize);
        const qreal room = std::max(0.0, right - entrySizeWidth - 8 - (left + indent));
        // Cutting in the middle keeps both the start and the end of the location readable.
        p.drawText(QPointF(left + indent, baseline),
                   entryMetrics.elidedText(PreviewText::entryText(item, entry), Qt::ElideMiddle, room));
        y += entryMetrics.height();
    }

    if (const auto more = PreviewText::moreLine(item, shown)) {
        y += spacing;
        const QFontMetricsF moreMetrics(moreFont());
        p.setFont(moreFont());
        p.setPen(ViewTheme::tertiaryLabel());
        p.drawText(QPointF(left + indent, y + moreMetrics.ascent()),
                   moreMetrics.elidedText(*more, Qt::ElideRight, std::max(0.0, right - left - indent)));
    }
    p.restore();
}

QSize PreviewItem::sizeHint() const {
    // The width equals PreviewList::fixedWidth; the height is rounded up so the last line is not
    // cut off.
    return QSize(440, qCeil(height(item, shown)));
}

void PreviewItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), item, shown);
}
