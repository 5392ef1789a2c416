#include "ui/treemap/TilePainter.h"

#include "ui/kit/BrandIcon.h"
#include "ui/kit/IconCache.h"
#include "ui/treemap/TileLabels.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainterPath>
#include <cmath>
#include <optional>

namespace {
constexpr int period = 7;

// One period of the hatching; lines x + y ≡ 0 (mod 7) wrap across its edges.
QImage hatchTexture(const QColor& color, qreal dpr) {
    const int side = qMax(1, qRound(period * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(side) / period, qreal(side) / period);
    p.setPen(QPen(color, 1.1, Qt::SolidLine, Qt::FlatCap));
    for (int c = 0; c <= 2 * period; c += period)
        p.drawLine(QPointF(c - period - 1, period + 1), QPointF(c + 1, -1));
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
    // The bands of one drawing run on several threads at once.
    static QMutex lock;
    static QHash<quint64, QImage> textures;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const quint64 key = (quint64(color.rgba()) << 16) | quint64(qRound(dpr * 100));
    QImage texture;
    {
        const QMutexLocker locked(&lock);
        auto it = textures.find(key);
        if (it == textures.end()) it = textures.insert(key, hatchTexture(color, dpr));
        texture = *it;
    }
    QBrush brush(texture);
    QTransform anchor;
    anchor.translate(rect.left(), rect.top());
    anchor.scale(period / qreal(texture.width()), period / qreal(texture.height()));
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
