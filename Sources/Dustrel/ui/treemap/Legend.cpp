#include "ui/treemap/Legend.h"

#include "ui/kit/ViewTheme.h"
#include "ui/treemap/TileStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal square = 8, gap = 5, spacing = 12;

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

Legend::Legend(ColorMode mode, QWidget* parent) : QWidget(parent), current(mode) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Legend::setMode(ColorMode mode) {
    if (mode == current) return;
    current = mode;
    updateGeometry();
    update();
}

QSize Legend::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    qreal width = 0;
    for (const auto& swatch : swatches(current))
        width += square + gap + metrics.horizontalAdvance(swatch.label) + spacing;
    return QSize(qCeil(std::max(0.0, width - spacing)), qCeil(std::max(square, metrics.height())));
}

QSize Legend::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void Legend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(labelFont());
    p.setFont(labelFont());
    const qreal mid = height() / 2.0;
    qreal x = 0;
    for (const auto& swatch : swatches(current)) {
        p.setPen(Qt::NoPen);
        p.setBrush(ViewTheme::color(swatch.color));
        p.drawRoundedRect(QRectF(x, mid - square / 2, square, square), 2, 2);
        x += square + gap;
        p.setPen(ViewTheme::secondaryLabel());
        p.drawText(QPointF(x, mid - metrics.height() / 2 + metrics.ascent()), swatch.label);
        x += metrics.horizontalAdvance(swatch.label) + spacing;
    }
}
