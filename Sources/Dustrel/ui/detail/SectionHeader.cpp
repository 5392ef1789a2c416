/*
 * Draws the header strip above a group of entries: a faint tint in the verdict's tone, the
 * upper-case title, then the counts in a quieter colour. height() and paint() use the same
 * paddings and fonts, so a change to one must be made in both.
 */
#include "ui/detail/SectionHeader.h"

#include "ui/detail/DetailTone.h"
#include "ui/detail/EntryLineText.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <cmath>

namespace {
constexpr qreal padSide = 12, padTop = 12, padBottom = 6, gap = 6;

QFont titleFont() {
    return ViewTheme::font(11, QFont::DemiBold);
}
} // namespace

qreal SectionHeader::height() {
    // The taller of the two fonts sets the line, and rounding up keeps a fraction of a pixel from
    // being cut off.
    const qreal line =
        std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(ViewTheme::font(11)).height());
    return std::ceil(padTop + line + padBottom);
}

void SectionHeader::paint(QPainter& painter, const QRectF& rect) const {
    const DetailTone tone = EntryLineText::verdictTone(verdict);
    painter.save();
    painter.fillRect(rect, DetailToneColor::color(tone, 0.05));
    const QRectF line(rect.left() + padSide, rect.top() + padTop, rect.width() - 2 * padSide,
                      rect.height() - padTop - padBottom);
    const QString title = EntryLineText::sectionTitle(verdict).toUpper();
    painter.setFont(titleFont());
    painter.setPen(DetailToneColor::color(tone));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    // Measured in the title's own font, since the counts start where the title ends plus the gap.
    const qreal titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(title);
    painter.setFont(ViewTheme::font(11));
    painter.setPen(ViewTheme::secondaryLabel());
    painter.drawText(line.adjusted(titleWidth + gap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     EntryLineText::sectionCounts(count, bytes));
    painter.restore();
}
