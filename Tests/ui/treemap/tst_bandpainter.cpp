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
