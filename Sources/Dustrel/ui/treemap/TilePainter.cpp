#include "ui/treemap/TilePainter.h"

#include "ui/kit/BrandIcon.h"
#include "ui/kit/IconCache.h"
#include "ui/treemap/TileLabels.h"

#include <QHash>
#include <QImage>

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
} // namespace

void TilePainter::hatch(QPainter& painter, const QRectF& rect, qreal r, const QColor& color) {
    static QHash<quint64, QImage> textures;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const quint64 key = (quint64(color.rgba()) << 16) | quint64(qRound(dpr * 100));
    auto it = textures.find(key);
    if (it == textures.end()) it = textures.insert(key, hatchTexture(color, dpr));
    QBrush brush(*it);
    QTransform anchor;
    anchor.translate(rect.left(), rect.top());
    anchor.scale(period / qreal(it->width()), period / qreal(it->height()));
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
    if (node.isFile) return IconCache::shared().fileIcon(node.path).pixmap(QSize(side, side), dpr);
    if (const auto folder = IconCache::shared().specialFolderIcon(node.path))
        return folder->pixmap(QSize(side, side), dpr);
    return QPixmap();
}
