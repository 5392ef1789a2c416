/*
 * Takes each listed pixmap from AppIcon::icon() and compares it pixel by pixel with a fresh
 * AppIcon::paint at that side.
 */
#include "ui/kit/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QtTest>

// The icon the window system receives: every size it lists, each the picture
// drawn at exactly that size.
class AppIconTest : public QObject {
    Q_OBJECT
private slots:
    void sizes_data() {
        QTest::addColumn<int>("side");
        for (const int side : {16, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(side))) << side;
    }
    void sizes() {
        QFETCH(int, side);
        const QIcon icon = AppIcon::icon();
        QVERIFY(icon.availableSizes().contains(QSize(side, side)));

        QPixmap drawn(side, side);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        AppIcon::paint(painter, QRectF(0, 0, side, side));
        // Painting has to be finished before the pixmap is read back.
        painter.end();
        // Both pictures are brought to one pixel format, so only their content can differ.
        const QImage expected = drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage got =
            icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(got.size(), QSize(side, side));
        QCOMPARE(got, expected);
    }
    // Together with the seven rows of sizes, this count rules out an extra size.
    void listsNoOtherSize() { QCOMPARE(AppIcon::icon().availableSizes().size(), 7); }
};

QTEST_MAIN(AppIconTest)
#include "tst_appicon.moc"
