/*
 * Draws a brand as a square icon in one of three forms. form() chooses by asking the icon cache
 * and then the monogram, and paint() draws the choice centred in the area it is given; the badge
 * form adds a gradient, an outline where the card's colour is too close, and a symbol or monogram.
 * The widget only holds a brand and a side length and hands both to the static paint(), which
 * other painters can call directly.
 */
#include "ui/kit/BrandIcon.h"

#include "ui/kit/Contrast.h"
#include "ui/kit/IconCache.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewTheme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <cmath>
#include <unicode/uchar.h>

namespace {
// Counts what a reader sees as characters, so a letter with a combining accent counts once. The
// finder returns -1 at the end, which stops the loop; empty text gives 0.
int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A soft top-to-bottom gradient around the brand colour: a little lighter
// above, a little deeper below.
QLinearGradient softGradient(const QRectF& rect, const Color& color) {
    const QColor base = ViewTheme::color(color);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // For QColor 100 means unchanged, so these are small steps to either side of the base colour.
    gradient.setColorAt(0, base.lighter(118));
    gradient.setColorAt(1, base.darker(112));
    return gradient;
}

void drawMonogram(QPainter& painter, const QRectF& badge, const Brand& brand, qreal size) {
    const qreal points = BrandIcon::monogramPoints(brand.monogram, size);
    QFont font = ViewTheme::roundedFont(points, QFont::Bold);
    const qreal room = badge.width() * 0.9;
    const qreal width = QFontMetricsF(font).horizontalAdvance(brand.monogram);
    // Shrinks in proportion but never below half. On a size of 100 the badge is 86 wide and the
    // room 77.4; two letters at 42 points that measure 90 come down to about 36, and 21 would be
    // the floor.
    if (width > room) font = ViewTheme::roundedFont(std::max(points / 2, points * room / width), QFont::Bold);
    painter.setFont(font);
    painter.setPen(BrandIcon::monogramIsBlack(brand.color) ? Qt::black : Qt::white);
    painter.drawText(badge, Qt::AlignCenter, brand.monogram);
}
} // namespace

BrandIcon::BrandIcon(const Brand& b, qreal size, QWidget* parent) : QWidget(parent), brand(b), side(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BrandIcon::setBrand(const Brand& b) {
    brand = b;
    // A repaint is enough, because the size depends on the side and not on the brand.
    update();
}

bool BrandIcon::isEmoji(const QString& monogram) {
    // Two UTF-16 units are enough for the first scalar, as an emoji beyond the basic plane takes a
    // surrogate pair. An empty monogram is no emoji.
    const QList<uint> scalars = monogram.left(2).toUcs4();
    return !scalars.isEmpty() && u_hasBinaryProperty(UChar32(scalars.first()), UCHAR_EMOJI_PRESENTATION);
}

qreal BrandIcon::monogramPoints(const QString& monogram, qreal size) {
    // At a size of 100, two characters get 42 points and three or more get 32.
    return (characterCount(monogram) >= 3 ? 0.32 : 0.42) * size;
}

bool BrandIcon::monogramIsBlack(const Color& c) {
    return c.rgb == 0xFFD21E;
}

std::optional<QColor> BrandIcon::outlineColor(const Color& c, Appearance appearance) {
    // Below this ratio a near-black badge melts into the dark card; every other
    // brand colour keeps its plain edge, and the light card needs none.
    constexpr double leastContrast = 1.5;
    if (appearance != Appearance::dark) return std::nullopt;
    const QColor card = ViewTheme::color(Theme::card().resolve(appearance));
    if (Contrast::ratio(ViewTheme::color(c), card) >= leastContrast) return std::nullopt;
    return QColor(255, 255, 255, 77); // white at 0.3 opacity
}

BrandIcon::Form BrandIcon::form(const Brand& brand) {
    // The order is the precedence: an application icon wins even when the monogram is an emoji.
    if (IconCache::shared().appIcon(brand)) return Form::appIcon;
    if (isEmoji(brand.monogram)) return Form::emoji;
    return Form::badge;
}

void BrandIcon::paint(QPainter& painter, const QRectF& area, const Brand& brand) {
    // The shorter side decides: an area of 40 × 20 gives a centred square of 20.
    const qreal size = std::min(area.width(), area.height());
    const QRectF square(area.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (form(brand)) {
    case Form::appIcon:
        // The icon can be dereferenced because form() has just found one for this brand in the
        // same cache.
        IconCache::shared().appIcon(brand)->paint(&painter, square.toAlignedRect());
        break;
    case Form::emoji:
        painter.setFont(ViewTheme::emojiFont(0.86 * size));
        painter.setPen(ViewTheme::primaryLabel());
        painter.drawText(square, Qt::AlignCenter, brand.monogram);
        break;
    case Form::badge: {
        // Leaves a margin of 7 % of the size on each side of the badge.
        const qreal inner = 0.86 * size;
        const QRectF badge(square.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner));
        QPainterPath shape;
        shape.addRoundedRect(badge, 0.26 * size, 0.26 * size);
        painter.fillPath(shape, softGradient(badge, brand.color));
        if (const auto outline = outlineColor(brand.color, ViewTheme::appearance())) {
            // Inside the badge's edge, so the badge keeps its size.
            QPainterPath edge;
            // A pen 1 wide reaches half a unit to both sides of its path, hence the inset of 0.5;
            // the radius shrinks by as much so that the corners stay parallel.
            edge.addRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 0.26 * size - 0.5, 0.26 * size - 0.5);
            painter.strokePath(edge, QPen(*outline, 1));
        }
        // A symbol takes precedence over the monogram.
        if (brand.symbol)
            Symbols::paint(painter, badge, *brand.symbol, Qt::white, 0.48 * size);
        else
            drawMonogram(painter, badge, brand, size);
        break;
    }
    }
    painter.restore();
}

QSize BrandIcon::sizeHint() const {
    const int s = int(std::ceil(side));
    return QSize(s, s);
}

void BrandIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Draws at the given side from the top left corner, whatever size the widget has.
    paint(painter, QRectF(0, 0, side, side), brand);
}
