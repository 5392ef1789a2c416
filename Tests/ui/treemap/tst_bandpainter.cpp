#include "ui/treemap/BandPainter.h"
#include "ui/treemap/TilePainter.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Rounded tiles with fills, frames and hatching, some of them crossing rows
// where bands meet, some overlapping: translucent, so a pixel drawn twice or
// missed shows.
struct Shape {
    QRectF rect;
    qreal radius;
    QColor fill, frame;
    bool hatch;
};

QList<Shape> shapes(quint32 seed, QSizeF area) {
    QRandomGenerator random(seed);
    QList<Shape> out;
    for (int i = 0; i < 60; ++i) {
        const qreal w = 4 + random.bounded(area.width() / 2), h = 4 + random.bounded(area.height() / 2);
        const QRectF rect(random.bounded(area.width() - w), random.bounded(area.height() - h), w, h);
        const auto colour = [&](int alpha) {
            return QColor(random.bounded(256), random.bounded(256), random.bounded(256), alpha);
        };
        out.append({rect, i % 2 ? 5.0 : 7.0, colour(45), colour(190), i % 7 == 0});
    }
    // Edges on whole rows and on the rows where four bands of 400 meet.
    out.append({QRectF(10, 99, 120, 2), 5, QColor(200, 30, 30, 120), QColor(30, 30, 200, 200), false});
    out.append({QRectF(20, 100, 200, 100), 7, QColor(30, 200, 30, 90), QColor(30, 30, 30, 200), true});
    return out;
}

void draw(QPainter& p, const Shape& s) {
    TilePainter::fillRounded(p, s.rect, s.radius, s.fill);
    if (s.hatch) TilePainter::hatch(p, s.rect, s.radius, QColor(240, 120, 0, 110));
    TilePainter::fillFrame(p, s.rect, s.radius, 1, s.frame);
}

} // namespace

class BandPainterTest : public QObject {
    Q_OBJECT
private slots:
    // The bands add up to the picture that one painter draws, pixel for pixel.
    void bandsDrawTheSamePixels_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<int>("bands");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("two bands") << 1.0 << 2 << 1u;
        QTest::newRow("four bands") << 1.0 << 4 << 2u;
        QTest::newRow("four bands at scale 2") << 2.0 << 4 << 3u;
        QTest::newRow("three bands at scale 1.25") << 1.25 << 3 << 4u;
    }
    void bandsDrawTheSamePixels() {
        QFETCH(qreal, dpr);
        QFETCH(int, bands);
        QFETCH(quint32, seed);
        const QSizeF area(300, 400);
        const QList<Shape> list = shapes(seed, area);
        QList<QRectF> bounds;
        for (const Shape& s : list)
            bounds.append(s.rect);
        const auto picture = [&] {
            QImage image((area * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            return image;
        };

        QImage whole = picture();
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            for (const Shape& s : list)
                draw(p, s);
        }
        QImage banded = picture();
        bool measured = false;
        BandPainter::paint(
            banded, bounds, [&](QPainter& p, qsizetype i) { draw(p, list[i]); }, [&] { measured = true; },
            bands);

        QVERIFY(measured);
        QVERIFY(whole != picture());
        QCOMPARE(banded, whole);
    }

    // Drawn into part of a bigger image, as into a window's backing store: the
    // pixels inside the clip are those of one painter with the same origin and
    // clip, and no pixel outside the clip changes.
    void targetWithinAClip_data() {
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QPointF>("origin");
        QTest::addColumn<QRegion>("clip");
        QTest::newRow("whole view at an offset") << 1.0 << QPointF(37, 21) << QRegion(37, 21, 300, 400);
        QTest::newRow("two pieces, scale 2")
            << 2.0 << QPointF(60, 40) << (QRegion(60, 40, 600, 300) + QRegion(60, 340, 250, 500));
        QTest::newRow("small update at scale 1.25")
            << 1.25 << QPointF(12.5, 30) << QRegion(100, 180, 40, 35);
    }
    void targetWithinAClip() {
        QFETCH(qreal, dpr);
        QFETCH(QPointF, origin);
        QFETCH(QRegion, clip);
        const QSizeF area(300, 400);
        const QList<Shape> list = shapes(7, area);
        QList<QRectF> bounds;
        for (const Shape& s : list)
            bounds.append(s.rect);
        const auto backdrop = [] {
            QImage image(QSize(900, 1000), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(250, 240, 230));
            return image;
        };

        // One painter per rectangle of the clip, on an image of that pixel
        // ratio, as a widget's painter on a backing store.
        QImage whole = backdrop();
        whole.setDevicePixelRatio(dpr);
        for (const QRect& rect : clip) {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(origin / dpr);
            const QPointF corner = (QPointF(rect.topLeft()) - origin) / dpr;
            p.setClipRect(QRectF(corner, QSizeF(rect.size()) / dpr));
            for (const Shape& s : list)
                draw(p, s);
        }
        whole.setDevicePixelRatio(1);
        QImage banded = backdrop();
        // Each band is reported once, when its pixels are final.
        QList<QPair<QRect, QImage>> reported;
        BandPainter::paint(
            {&banded, origin, dpr, clip}, bounds, [&](QPainter& p, qsizetype i) { draw(p, list[i]); }, {},
            [&](const QRect& pixels) { reported.append({pixels, banded.copy(pixels)}); });

        QCOMPARE(banded, whole);
        QRegion covered;
        for (const auto& [pixels, seen] : std::as_const(reported)) {
            QVERIFY(!covered.intersects(pixels));
            covered += pixels;
            QCOMPARE(seen, whole.copy(pixels));
        }
        QCOMPARE(covered, clip);
        // Every pixel outside the clip as it was; inside, the shapes.
        const QImage before = backdrop();
        bool changed = false;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const bool same = banded.pixel(x, y) == before.pixel(x, y);
                if (!clip.contains(QPoint(x, y))) QVERIFY2(same, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                changed = changed || !same;
            }
        QVERIFY(changed);
    }

    // A picture too short for a band of its own is still drawn whole.
    void shortPicture() {
        QImage image(QSize(50, 20), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QList<QRectF> bounds{QRectF(2, 2, 46, 16)};
        BandPainter::paint(image, bounds, [](QPainter& p, qsizetype) {
            p.fillRect(QRectF(2, 2, 46, 16), QColor(0, 0, 255, 128));
        });
        QCOMPARE(image.pixelColor(25, 3).alpha(), 128);
        QCOMPARE(image.pixelColor(25, 16).alpha(), 128);
    }
};

QTEST_MAIN(BandPainterTest)
#include "tst_bandpainter.moc"
