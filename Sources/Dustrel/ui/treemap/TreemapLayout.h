#pragma once

#include "ui/treemap/Tile.h"

#include <QList>
#include <QRectF>

// The treemap's layout: which children a folder shows, the squarified rectangles
// of a list of sizes, and the flat list of tiles three levels deep. Pure
// functions of their arguments.
namespace TreemapLayout {

// The suffix of the path of the tile that gathers a folder's left-over bytes.
inline constexpr QLatin1String remainderSuffix("/#other");

// The first `limit` children in stored order (largest first), followed by one
// grey remainder node when the bytes they leave over exceed 1/200 of the folder.
// The remainder node is new and never linked into the tree.
QList<FolderNodePtr> displayChildren(const FolderNode& folder, int limit);

// One rectangle per value, in input order, filling `frame` with areas
// proportional to the values (squarified rows). Values of zero or below get the
// empty rectangle (0, 0, 0, 0), as do all values when nothing can be laid out.
QList<QRectF> squarify(const QList<double>& values, const QRectF& frame);

// The tiles of `folder` laid out in `frame`, in drawing order: each tile is
// followed by the tiles inside it (pre-order), down to depth 2.
QList<Tile> tiles(const FolderNodePtr& folder, const QRectF& frame);

// A tile's shape is its rectangle with rounded corners of this radius (7 at
// depth 0, 5 deeper); drawing and the hit area use the same shape.
qreal cornerRadius(int depth);
bool shapeContains(const Tile& tile, const QPointF& point);

// The index of the top-most tile (the last drawn) whose shape holds `point`, or -1.
int tileAt(const QList<Tile>& tiles, const QPointF& point);

// The tiles the keyboard focus stops at, in drawing order: the opened folder's
// own children, remainder tiles excepted (they neither open nor have a menu);
// a child's inner tiles are reached by opening it.
QList<int> keyStops(const QList<Tile>& tiles);

} // namespace TreemapLayout
