#include "ui/treemap/BandPainter.h"

#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {

// The rows [top, bottom) of `image`, whose pixels are at `bits`.
void paintBand(const QImage& image, uchar* bits, int top, int bottom, const QList<QRectF>& bounds,
               const std::function<void(QPainter&, qsizetype)>& draw) {
    // A second image over the same pixels: one painter per band, none sharing a device.
    QImage band(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    const qreal dpr = image.devicePixelRatio();
    band.setDevicePixelRatio(dpr);
    QPainter p(&band);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(0, top / dpr, image.width() / dpr, (bottom - top) / dpr));
    for (qsizetype i = 0; i < bounds.size(); ++i) {
        // Antialiasing reaches into the device rows that the item's edges cut.
        const QRectF& r = bounds[i];
        const qreal first = std::floor(r.top() * dpr), end = std::ceil(r.bottom() * dpr);
        if (end <= top || first >= bottom) continue;
        const bool within = first >= top && end <= bottom;
        if (p.hasClipping() == within) p.setClipping(!within);
        draw(p, i);
    }
}

} // namespace

void BandPainter::paint(QImage& image, const QList<QRectF>& bounds,
                        const std::function<void(QPainter&, qsizetype)>& draw,
                        const std::function<void()>& meanwhile, int bands) {
    const int rows = image.height();
    if (rows <= 0) {
        if (meanwhile) meanwhile();
        return;
    }
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    bands = std::clamp(std::min(bands, rows / rowsPerBand), 1, std::min(maxBands, threads));
    uchar* const bits = image.bits(); // detached once, here: every band paints its own rows of it
    QSemaphore done;
    int started = 0;
    for (int i = 0; i < bands; ++i) {
        const int top = rows * i / bands, bottom = rows * (i + 1) / bands;
        const auto band = [&image, bits, top, bottom, &bounds, &draw] {
            paintBand(image, bits, top, bottom, bounds, draw);
        };
        // On a pool thread the raster engine also fills large shapes in place
        // instead of handing each of them out to the pool.
        if (QThreadPool::globalInstance()->tryStart([&done, band] {
                band();
                done.release();
            }))
            ++started;
        else
            band();
    }
    if (meanwhile) meanwhile();
    done.acquire(started);
}
