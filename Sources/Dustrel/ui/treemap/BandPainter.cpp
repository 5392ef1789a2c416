#include "ui/treemap/BandPainter.h"

#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define DUSTREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define DUSTREL_TSAN 1
#endif
#endif

namespace {

// The pool hands a band to its thread through Qt's own locks, which a thread
// sanitizer does not see when Qt is not built with it: the hand-over is told
// to it here, on this token. Nothing in other builds.
char handedOver;
void handOver([[maybe_unused]] void* token) {
#ifdef DUSTREL_TSAN
    __tsan_release(token);
#endif
}
void takeOver([[maybe_unused]] void* token) {
#ifdef DUSTREL_TSAN
    __tsan_acquire(token);
#endif
}

// One band of `image`, whose pixels are at `bits`.
void paintBand(const QImage& image, uchar* bits, const QPointF& origin, qreal dpr, const QRect& pixels,
               const QList<QRectF>& bounds, const std::function<void(QPainter&, qsizetype)>& draw) {
    // A second image over the same pixels: one painter per band, none sharing a device.
    QImage band(bits, image.width(), image.height(), image.bytesPerLine(), image.format());
    band.setDevicePixelRatio(dpr);
    QPainter p(&band);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(origin / dpr);
    const QRectF clip((pixels.x() - origin.x()) / dpr, (pixels.y() - origin.y()) / dpr, pixels.width() / dpr,
                      pixels.height() / dpr);
    p.setClipRect(clip);
    for (qsizetype i = 0; i < bounds.size(); ++i) {
        // Antialiasing reaches into the device pixels that the item's edges cut.
        const QRectF& r = bounds[i];
        const qreal left = std::floor(r.left() * dpr + origin.x()),
                    right = std::ceil(r.right() * dpr + origin.x());
        const qreal top = std::floor(r.top() * dpr + origin.y()),
                    bottom = std::ceil(r.bottom() * dpr + origin.y());
        if (bottom <= pixels.top() || top > pixels.bottom() || right <= pixels.left() ||
            left > pixels.right())
            continue;
        const bool within = top >= pixels.top() && bottom <= pixels.bottom() + 1 && left >= pixels.left() &&
                            right <= pixels.right() + 1;
        if (p.hasClipping() == within) p.setClipping(!within);
        draw(p, i);
    }
}

} // namespace

void BandPainter::paint(const Target& target, const QList<QRectF>& bounds,
                        const std::function<void(QPainter&, qsizetype)>& draw,
                        const std::function<void()>& meanwhile,
                        const std::function<void(const QRect&)>& finished, int bands) {
    QImage& image = *target.image;
    const QRegion clip = target.clip & image.rect();
    QList<QRect> pieces;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    for (const QRect& rect : clip) {
        const int rows = rect.height();
        const int count = std::clamp(std::min(bands, rows / rowsPerBand), 1, std::min(maxBands, threads));
        for (int i = 0; i < count; ++i) {
            const int top = rect.top() + rows * i / count, bottom = rect.top() + rows * (i + 1) / count;
            pieces.append(QRect(rect.left(), top, rect.width(), bottom - top));
        }
    }
    if (pieces.isEmpty()) {
        if (meanwhile) meanwhile();
        return;
    }
    // Not detached: a window's backing store is painted where it lies. Every
    // band paints its own pixels of it.
    uchar* const bits = const_cast<uchar*>(image.constBits());
    std::mutex lock;
    std::condition_variable drawn;
    QList<qsizetype> ready; // bands drawn on the pool, in the order they ended
    QList<qsizetype> drawnHere;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto band = [&image, bits, &target, pixels = pieces[i], &bounds, &draw] {
            paintBand(image, bits, target.origin, target.ratio, pixels, bounds, draw);
        };
        // On a pool thread the raster engine also fills large shapes in place
        // instead of handing each of them out to the pool.
        std::function<void()> job = [&, band, i] {
            takeOver(&handedOver);
            band();
            // Told under the lock: this thread touches nothing of the caller's after it.
            const std::lock_guard locked(lock);
            ready.append(i);
            drawn.notify_one();
        };
        handOver(&handedOver);
        if (!QThreadPool::globalInstance()->tryStart(std::move(job))) {
            band();
            drawnHere.append(i);
        }
    }
    if (meanwhile) meanwhile();
    for (const qsizetype i : std::as_const(drawnHere))
        if (finished) finished(pieces[i]);
    for (qsizetype left = pieces.size() - drawnHere.size(); left > 0; --left) {
        qsizetype i;
        {
            std::unique_lock locked(lock);
            drawn.wait(locked, [&ready] { return !ready.isEmpty(); });
            i = ready.takeFirst();
        }
        if (finished) finished(pieces[i]);
    }
}

void BandPainter::paint(QImage& image, const QList<QRectF>& bounds,
                        const std::function<void(QPainter&, qsizetype)>& draw,
                        const std::function<void()>& meanwhile, int bands) {
    image.detach(); // a picture of its own from here on
    paint(Target{&image, QPointF(), image.devicePixelRatio(), QRegion(image.rect())}, bounds, draw, meanwhile,
          {}, bands);
}
