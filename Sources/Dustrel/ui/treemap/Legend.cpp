/*
 * Draws the colour key for one colour mode, wrapping its entries to the width available. The
 * swatches function supplies the entries and place lays them out; heightForWidth and paintEvent
 * both use that layout, so the height asked for matches what is painted. Changing the mode asks
 * for a new layout as well as a repaint.
 */
#include "ui/treemap/Legend.h"

#include "ui/kit/ViewTheme.h"
#include "ui/treemap/TileStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal square = 8, gap = 5, spacing = 12, lineGap = 4;

QFont labelFont() {
    return ViewTheme::font(11);
}
DynamicColor plain(Color c) {
    return DynamicColor{c, c, 1};
}
} // namespace

QList<Legend::Swatch> Legend::swatches(ColorMode mode) {
    QList<Swatch> list;
    if (mode == ColorMode::cleanup) {
        // Shown as written.
        list.append({Theme::safe(), QStringLiteral("Safe to remove")});
        list.append({Theme::review(), QStringLiteral("Review first")});
        list.append({plain(TileStyle::neutralGrey), QStringLiteral("Not flagged")});
        return list;
    }
    for (Category c : CategoryInfo::allCases())
        list.append({plain(CategoryInfo::color(c)), CategoryInfo::label(c)});
    return list;
}

// Entries run on until one would cross the width. With a line height of 14 and three entries 83
// wide in a width of 200, x is 0 and 95; the third would end at 273, so it starts again at x = 0,
// y = 18.
QList<Legend::Placed> Legend::place(ColorMode mode, qreal width) {
    const QFontMetricsF metrics(labelFont());
    const qreal lineH = std::max(square, metrics.height());
    const qreal lead = square + gap;
    QList<Placed> out;
    qreal x = 0, y = 0;
    for (const auto& swatch : swatches(mode)) {
        QString label = swatch.label;
        qreal w = lead + metrics.horizontalAdvance(label);
        // The x > 0 test keeps an entry that is too wide for any line from leaving an empty line
        // above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineH + lineGap;
        }
        if (w > width) {
            // The square and its gap take 13, so a width of 60 leaves 47 for the text.
            label = metrics.elidedText(label, Qt::ElideRight, std::max<qreal>(0, width - lead));
            w = std::min(width, lead + metrics.horizontalAdvance(label));
        }
        out.append({QRectF(x, y, w, lineH), label});
        x += w + spacing;
    }
    return out;
}

Legend::Legend(ColorMode mode, QWidget* parent) : QWidget(parent), current(mode) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Legend::setMode(ColorMode mode) {
    if (mode == current) return;
    current = mode;
    // Another mode may need a different number of lines; update alone would repaint at the old
    // height.
    updateGeometry();
    update();
}

QSize Legend::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    qreal width = 0;
    for (const auto& swatch : swatches(current))
        width += square + gap + metrics.horizontalAdvance(swatch.label) + spacing;
    // The loop adds a spacing after each entry, so the last one is taken off again; the max covers
    // an empty list.
    return QSize(qCeil(std::max(0.0, width - spacing)), qCeil(std::max(square, metrics.height())));
}

QSize Legend::minimumSizeHint() const {
    // Zero width lets the layout narrow the key below its one-line hint, which is what makes it
    // wrap.
    return QSize(0, sizeHint().height());
}

int Legend::heightForWidth(int width) const {
    const auto placed = place(current, width);
    // y never decreases in place, so the last entry has the lowest bottom edge.
    return placed.isEmpty() ? 0 : qCeil(placed.last().rect.bottom());
}

void Legend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(labelFont());
    const auto all = swatches(current);
    const auto placed = place(current, width());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const QRectF r = placed[i].rect;
        const qreal mid = r.center().y();
        p.setPen(Qt::NoPen);
        // place returns one entry per swatch in the same order, so one index serves both lists:
        // the colour comes from here, the possibly shortened label from placed.
        p.setBrush(ViewTheme::color(all[i].color));
        p.drawRoundedRect(QRectF(r.left(), mid - square / 2, square, square), 2, 2);
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(r.adjusted(square + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, placed[i].label);
    }
}
