#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <functional>

// Draws a list of antialiased items into one picture in bands of whole device
// rows, each band by its own painter on a thread of the global pool while the
// calling thread waits. A band's painter is clipped to its rows and computes
// every item as over the whole picture, so the bands add up to the pixels of
// one painter drawing the items in order.
namespace BandPainter {

// At most this many bands per rectangle of the clip, and none shorter than
// `rowsPerBand` device rows.
inline constexpr int maxBands = 4;
inline constexpr int rowsPerBand = 96;

// Where the bands draw: into `image`, with the painters' origin at `origin`
// (device pixels) and `ratio` device pixels to a painter unit, changing only the
// pixels inside `clip` (device pixels). A widget paints straight into its
// window's backing store this way.
struct Target {
    QImage* image = nullptr;
    QPointF origin;
    qreal ratio = 1;
    QRegion clip;
};

// Draws item i with `draw(painter, i)`, in order, in every band its `bounds[i]`
// (painter coordinates, before antialiasing) reaches; an item within one band is
// drawn unclipped. `draw` runs on several threads at once and must only read
// shared state. The painters have antialiasing on.
// `meanwhile`, if given, runs on the calling thread while the bands are drawn;
// then `finished`, if given, runs there for each band as soon as it is drawn,
// with the band's device pixels, so that the caller can draw over it while
// other bands are still being drawn.
void paint(const Target& target, const QList<QRectF>& bounds,
           const std::function<void(QPainter&, qsizetype)>& draw, const std::function<void()>& meanwhile = {},
           const std::function<void(const QRect&)>& finished = {}, int bands = maxBands);

// The same over the whole of `image`, from its top-left corner.
void paint(QImage& image, const QList<QRectF>& bounds, const std::function<void(QPainter&, qsizetype)>& draw,
           const std::function<void()>& meanwhile = {}, int bands = maxBands);

} // namespace BandPainter
