#pragma once

#include "model/Models.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

// The drawing pieces of a treemap tile that are shared by every tile.
namespace TilePainter {

// Fills the rounded rectangle with parallel lines rising to the right at 45°,
// 7 apart and 1.1 wide, anchored at the rectangle's top-left corner. Drawn from
// a cached texture of whole device pixels, so a large tile costs one fill and
// the lines run on unbroken at any scale.
void hatch(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

// Fills the rounded rectangle, as QPainter::drawRoundedRect with the same radius
// does with antialiasing. Only its two rounded ends, cut at whole device rows,
// go to the general path filler, whose cost grows with every row of a shape;
// the straight middle is one antialiased rectangle.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

// Fills the band of `width` along the inside of the rounded rectangle's edge:
// a solid stroke lying inside the shape, drawn in the same pieces.
void fillFrame(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color);

// The 15 × 15 icon before a tile's name: the brand's badge, the file type's icon
// or the special folder's icon; a null pixmap when none applies (it takes no room).
QPixmap icon(const FolderNode& node, qreal devicePixelRatio);

} // namespace TilePainter
