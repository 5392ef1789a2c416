/*
 * Lays a folder out as nested rectangles and answers which tile lies under a point. For each level
 * the folder's children are cut to a limit, a remainder is added for the size they leave over, and
 * the frame is divided in proportion to size; large enough tiles then repeat this inside
 * themselves. The result is one flat list in which a tile comes before its inner tiles. Hit
 * testing relies on that order, and hits and key stops are indices into the list.
 */
#include "ui/treemap/TreemapLayout.h"

#include <algorithm>
#include <limits>

namespace {

// How one level of the tile list is laid out.
struct Level {
    int limit;          // children taken
    double inset;       // on every side
    double minSide;     // the inset rectangle must be wider and taller than this
    bool canNest;       // whether tiles of this level may show their children
    bool nestSynthetic; // whether a synthetic node may show children (it has none)
    double innerMinWidth, innerMinHeight;
    double innerLeft, innerTop, innerRight, innerBottom;
};

// Indexed by tile depth. The last row must keep `canNest` false, since that is what stops the
// recursion before it reads past the table. The minimum inner sizes must exceed the margins: at
// depth 0 a tile over 110 × 80 leaves more than 100 × 48 for its children.
constexpr Level levels[] = {
    {40, 3.0, 6.0, true, true, 110.0, 80.0, 5.0, 27.0, 5.0, 5.0},
    {24, 2.5, 4.0, true, false, 170.0, 130.0, 4.0, 24.0, 4.0, 4.0},
    {16, 2.0, 4.0, false, false, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
};

bool showsChildren(const Level& level, const FolderNode& node, const QRectF& rect) {
    if (!level.canNest || node.children.isEmpty()) return false;
    if (node.isSynthetic && !level.nestSynthetic) return false;
    return rect.width() > level.innerMinWidth && rect.height() > level.innerMinHeight;
}

void layOut(const FolderNode& folder, const QRectF& frame, int depth, QList<Tile>& out) {
    const Level& level = levels[depth];
    const QList<FolderNodePtr> shown = TreemapLayout::displayChildren(folder, level.limit);
    QList<double> sizes;
    sizes.reserve(shown.size());
    for (const auto& child : shown)
        sizes.append(double(child->size));
    const QList<QRectF> rects = TreemapLayout::squarify(sizes, frame);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRectF rect = rects[i].adjusted(level.inset, level.inset, -level.inset, -level.inset);
        // A tile too small to draw is dropped together with everything below it. This also removes
        // the empty rectangles of zero sizes, whose sides turn negative once inset.
        if (!(rect.width() > level.minSide && rect.height() > level.minSide)) continue;
        const bool hasInner = showsChildren(level, *shown[i], rect);
        // The parent goes in before its children, so that tileAt, searching from the end, finds
        // the inner tile first.
        out.append(Tile{shown[i], rect, depth, hasInner});
        if (hasInner) {
            const QRectF inner =
                rect.adjusted(level.innerLeft, level.innerTop, -level.innerRight, -level.innerBottom);
            layOut(*shown[i], inner, depth + 1, out);
        }
    }
}

} // namespace

QList<FolderNodePtr> TreemapLayout::displayChildren(const FolderNode& folder, int limit) {
    // A negative limit counts as 0, and then the whole folder size goes to the remainder.
    const qsizetype taken = std::min<qsizetype>(std::max(limit, 0), folder.children.size());
    QList<FolderNodePtr> shown = folder.children.first(taken);
    qint64 sum = 0;
    for (const auto& child : shown)
        sum += child->size;
    const qint64 rest = folder.size - sum;
    // The remainder must exceed 1/200 of the folder: for a size of 1000 the integer division gives
    // 5, so a rest of 5 is dropped and 6 gets a tile. Below a size of 200 the quotient is 0 and a
    // rest of 1 is enough.
    if (rest > 0 && folder.size / 200 < rest) {
        // "Other" covers children cut off by the limit; "Files" is size that no child accounts for
        // when all of them are shown.
        const QString name =
            folder.children.size() > taken ? QStringLiteral("Other") : QStringLiteral("Files");
        auto remainder = FolderNode::make(folder.path() + remainderSuffix, name, rest, false);
        remainder->isSynthetic = true;
        remainder->category = folder.category;
        remainder->safety = folder.safety;
        shown.append(remainder);
    }
    return shown;
}

// Fills the frame row by row along its shorter side, adding values to a row while its worst aspect
// ratio does not get worse. The result has one rectangle per value in the same order, which layOut
// needs to pair them with nodes. For 8, 8 and 16 in an 8 × 4 frame, the first two share a column 4
// wide, each 2 tall, because adding 16 would raise the worst ratio from 2 to 8; the 16 then fills
// the remaining 4 × 4.
QList<QRectF> TreemapLayout::squarify(const QList<double>& values, const QRectF& frame) {
    QList<QRectF> out(values.size(), QRectF(0, 0, 0, 0));
    if (values.isEmpty()) return out;
    // A size can fall below zero after in-place corrections; it gets no room.
    QList<double> areas(values.size());
    double sum = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        areas[i] = values[i] > 0 ? values[i] : 0.0;
        sum += areas[i];
    }
    if (!(sum > 0) || !(frame.width() > 0) || !(frame.height() > 0)) return out;
    // After scaling, the areas add up to the frame's area, so a row's sum divided by its side is
    // its thickness.
    const double scale = frame.width() * frame.height() / sum;
    for (double& a : areas)
        a *= scale;

    constexpr double infinity = std::numeric_limits<double>::infinity();
    double rx = frame.x(), ry = frame.y(), rw = frame.width(), rh = frame.height();
    qsizetype start = 0;
    const qsizetype count = areas.size();
    while (start < count) {
        const double side = std::min(rw, rh);
        if (!(side > 0)) break;
        const double side2 = side * side;
        double first = areas[start];
        double worst = first > 0 ? std::max(first / side2, side2 / first) : infinity;
        double rowSum = first, rmax = first, rmin = first;
        qsizetype end = start + 1; // one past the row's last value
        for (; end < count; ++end) {
            const double a = areas[end];
            const double s = rowSum + a;
            const double hi = std::max(rmax, a), lo = std::min(rmin, a);
            if (lo > 0 && s > 0) {
                const double ratio = std::max(side2 * hi / (s * s), (s * s) / (side2 * lo));
                if (ratio > worst) break;
                worst = ratio;
            } else if (worst != infinity) {
                break;
            }
            rowSum = s;
            rmax = hi;
            rmin = lo;
        }
        // A row of nothing but zero areas has no thickness to divide by: its
        // values keep the empty rectangle and the free area stays as it is.
        if (rowSum > 0) {
            const double thickness = rowSum / side;
            if (rw >= rh) {
                double y = ry;
                for (qsizetype i = start; i < end; ++i) {
                    const double h = areas[i] / thickness;
                    out[i] = QRectF(rx, y, thickness, h);
                    y += h;
                }
                rx += thickness;
                // Rounding can make the last row slightly thicker than the space left, so the
                // remainder is held at zero.
                rw = std::max(0.0, rw - thickness);
            } else {
                double x = rx;
                for (qsizetype i = start; i < end; ++i) {
                    const double w = areas[i] / thickness;
                    out[i] = QRectF(x, ry, w, thickness);
                    x += w;
                }
                ry += thickness;
                rh = std::max(0.0, rh - thickness);
            }
        }
        start = end;
    }
    return out;
}

QList<Tile> TreemapLayout::tiles(const FolderNodePtr& folder, const QRectF& frame) {
    QList<Tile> out;
    if (folder) layOut(*folder, frame, 0, out);
    return out;
}

qreal TreemapLayout::cornerRadius(int depth) {
    return depth == 0 ? 7 : 5;
}

bool TreemapLayout::shapeContains(const Tile& tile, const QPointF& pt) {
    const QRectF& rect = tile.rect;
    if (!rect.contains(pt)) return false;
    // The radius is capped at half the shorter side, which also keeps the lower clamp bound from
    // passing the upper one.
    const qreal r = std::min(cornerRadius(tile.depth), std::min(rect.width(), rect.height()) / 2);
    const qreal cx = std::clamp(pt.x(), rect.left() + r, rect.right() - r);
    const qreal cy = std::clamp(pt.y(), rect.top() + r, rect.bottom() - r);
    const qreal dx = pt.x() - cx, dy = pt.y() - cy;
    // The clamped point is the nearest one in the rectangle inset by the radius. With radius 7 and
    // the corner at 0,0, the point 1,1 is measured from 7,7: 36 + 36 is more than 49, so it lies
    // outside the rounding.
    return dx * dx + dy * dy <= r * r;
}

int TreemapLayout::tileAt(const QList<Tile>& tiles, const QPointF& point) {
    // A point in the gap between inner tiles falls through to the tile around them.
    for (qsizetype i = tiles.size() - 1; i >= 0; --i)
        if (shapeContains(tiles[i], point)) return int(i);
    return -1;
}

// Only real tiles of the outermost level are stops, in layout order; the values are positions in
// `tiles` and hold for that list alone.
QList<int> TreemapLayout::keyStops(const QList<Tile>& tiles) {
    QList<int> stops;
    for (qsizetype i = 0; i < tiles.size(); ++i)
        if (tiles[i].depth == 0 && !tiles[i].node->isSynthetic) stops.append(int(i));
    return stops;
}
