#include "ui/treemap/TilePainter.h"

#include "ui/kit/BrandIcon.h"
#include "ui/kit/IconCache.h"
#include "ui/treemap/TileLabels.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <cmath>
#include <mutex>
#include <optional>

namespace {
constexpr int period = 7;
// The largest side of a repeated hatching texture, in device pixels.
constexpr int largestTexture = 256;

// The fewest periods of the hatching that span a whole number of device pixels
// at `scale` (four at 1.25: 35 pixels), or 0 when no texture of a sensible size
// does. Repeated, such a texture is drawn pixel for pixel and runs on without a
// seam; a texture of a fractional number of pixels would be resampled and kink
// the lines wherever it repeats.
int wholePeriods(qreal scale) {
    for (int n = 1; n * period * scale <= largestTexture; ++n) {
        const qreal side = n * period * scale;
        if (std::abs(side - std::round(side)) < 0.01) return n;
    }
    return 0;
}

// The hatching lines x + y ≡ 0 (mod 7), in painter units of `scale` device
// pixels, over a picture of `pixels`; lines that cross its edges are drawn in
// full, so that a picture of whole periods wraps across its edges.
QImage hatchTexture(const QColor& color, qreal scale, QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(QPen(color, 1.1, Qt::SolidLine, Qt::FlatCap));
    const qreal w = pixels.width() / scale, h = pixels.height() / scale;
    for (int c = 0; c <= w + h + period; c += period)
        p.drawLine(QPointF(c - h - 1, h + 1), QPointF(c + 1, -1));
    return image;
}

// The rows of the straight middle of a rounded shape whose ends lie above
// `capTop` and below `capBottom`: the first and last whole device row between
// them, in the painter's coordinates; nothing when there is no such row or the
// painter turns or mirrors its drawing.
std::optional<std::pair<qreal, qreal>> middleRows(const QPainter& p, qreal capTop, qreal capBottom) {
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m22() <= 0) return std::nullopt;
    const qreal top = std::ceil(capTop * t.m22() + t.dy());
    const qreal bottom = std::floor(capBottom * t.m22() + t.dy());
    if (bottom <= top) return std::nullopt;
    return std::pair((top - t.dy()) / t.m22(), (bottom - t.dy()) / t.m22());
}

// The corner radii QPainterPath::addRoundedRect uses for `r`.
QSizeF radii(const QRectF& r, qreal radius) {
    return QSizeF(qMin(radius, r.width() / 2), qMin(radius, r.height() / 2));
}

// The part of the rounded rectangle above row `y` (which lies on its straight
// sides), as addRoundedRect draws its corners; with `top` false the part below.
void addCap(QPainterPath& path, const QRectF& r, QSizeF radius, qreal y, bool top) {
    const qreal w = 2 * radius.width(), h = 2 * radius.height();
    path.moveTo(r.left(), y);
    if (radius.isEmpty()) { // square corners
        const qreal edge = top ? r.top() : r.bottom();
        path.lineTo(r.left(), edge);
        path.lineTo(r.right(), edge);
    } else if (top) {
        path.arcTo(QRectF(r.left(), r.top(), w, h), 180, -90);
        path.arcTo(QRectF(r.right() - w, r.top(), w, h), 90, -90);
    } else {
        path.arcTo(QRectF(r.left(), r.bottom() - h, w, h), 180, 90);
        path.arcTo(QRectF(r.right() - w, r.bottom() - h, w, h), 270, 90);
    }
    path.lineTo(r.right(), y);
    path.closeSubpath();
}

void fillPath(QPainter& p, const QRectF& r, QSizeF radius, const QRectF& hole, QSizeF holeRadius,
              const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(r, radius.width(), radius.height());
    if (!hole.isEmpty()) path.addRoundedRect(hole, holeRadius.width(), holeRadius.height());
    p.fillPath(path, color);
}

// Whether any of the rows from `top` to `bottom` (painter coordinates) gets
// through the painter's clip: a picture drawn in bands skips the rounded ends
// that lie in other bands, which the path filler would rasterise only to drop.
bool reaches(const QPainter& p, qreal top, qreal bottom) {
    if (!p.hasClipping()) return true;
    const QRectF clip = p.clipBoundingRect();
    return top < clip.bottom() && bottom > clip.top();
}

} // namespace

void TilePainter::fillRounded(QPainter& p, const QRectF& r, qreal radius, const QColor& color) {
    const QSizeF rr = radii(r, radius);
    const auto rows = middleRows(p, r.top() + rr.height(), r.bottom() - rr.height());
    if (!rows) return fillPath(p, r, rr, QRectF(), QSizeF(), color);
    if (reaches(p, r.top(), rows->first)) {
        QPainterPath top;
        addCap(top, r, rr, rows->first, true);
        p.fillPath(top, color);
    }
    if (reaches(p, rows->first, rows->second))
        p.fillRect(QRectF(r.left(), rows->first, r.width(), rows->second - rows->first), color);
    if (reaches(p, rows->second, r.bottom())) {
        QPainterPath bottom;
        addCap(bottom, r, rr, rows->second, false);
        p.fillPath(bottom, color);
    }
}

void TilePainter::fillFrame(QPainter& p, const QRectF& r, qreal radius, qreal width, const QColor& color) {
    const QSizeF rr = radii(r, radius);
    const QRectF hole = r.adjusted(width, width, -width, -width);
    if (hole.width() <= 0 || hole.height() <= 0) return fillRounded(p, r, radius, color);
    const QSizeF hr = radii(hole, qMax(0.0, radius - width));
    const auto rows = middleRows(p, r.top() + rr.height(), r.bottom() - rr.height());
    // The hole's rounded ends must lie within the outer ones.
    if (!rows || hole.top() + hr.height() > rows->first || hole.bottom() - hr.height() < rows->second)
        return fillPath(p, r, rr, hole, hr, color);
    if (reaches(p, r.top(), rows->first)) {
        QPainterPath top;
        addCap(top, r, rr, rows->first, true);
        addCap(top, hole, hr, rows->first, true);
        p.fillPath(top, color);
    }
    if (reaches(p, rows->first, rows->second)) {
        const qreal height = rows->second - rows->first;
        p.fillRect(QRectF(r.left(), rows->first, width, height), color);
        p.fillRect(QRectF(hole.right(), rows->first, width, height), color);
    }
    if (reaches(p, rows->second, r.bottom())) {
        QPainterPath bottom;
        addCap(bottom, r, rr, rows->second, false);
        addCap(bottom, hole, hr, rows->second, false);
        p.fillPath(bottom, color);
    }
}

void TilePainter::hatch(QPainter& painter, const QRectF& rect, qreal r, const QColor& color) {
    // The device pixels to a painter unit, which the texture is drawn at.
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale =
        toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() && toDevice.m11() > 0
            ? toDevice.m11()
            : (painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    QImage texture;
    if (const int periods = wholePeriods(scale)) {
        // The bands of one drawing run on several threads at once.
        static std::mutex lock;
        static QHash<quint64, QImage> textures;
        const quint64 key = (quint64(color.rgba()) << 24) | quint64(qRound(scale * 10000));
        const std::lock_guard locked(lock);
        auto it = textures.find(key);
        if (it == textures.end()) {
            const int side = qRound(periods * period * scale);
            it = textures.insert(key, hatchTexture(color, scale, QSize(side, side)));
        }
        texture = *it;
    } else {
        // No whole periods at this scale: the tile's own lines, not repeated.
        texture = hatchTexture(
            color, scale,
            QSize(int(std::ceil(rect.width() * scale)) + 2, int(std::ceil(rect.height() * scale)) + 2));
    }
    QBrush brush(texture);
    QTransform anchor;
    anchor.translate(rect.left(), rect.top());
    anchor.scale(1 / scale, 1 / scale);
    brush.setTransform(anchor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, r, r);
}

QPixmap TilePainter::icon(const FolderNode& node, qreal dpr) {
    const qreal side = TileLabels::iconSide;
    if (node.brand) {
        QPixmap pixmap(QSize(qRound(side * dpr), qRound(side * dpr)));
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        BrandIcon::paint(p, QRectF(0, 0, side, side), *node.brand);
        return pixmap;
    }
    if (node.isFile) return IconCache::shared().fileIcon(node.path()).pixmap(QSize(side, side), dpr);
    if (const auto folder = IconCache::shared().specialFolderIcon(node.path()))
        return folder->pixmap(QSize(side, side), dpr);
    return QPixmap();
}
