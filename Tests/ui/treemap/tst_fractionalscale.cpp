#include "app/AppModel.h"
#include "ui/kit/ViewTheme.h"
#include "ui/treemap/TreemapView.h"

#include "HatchCheck.h"
#include "ModelFixture.h"

#include <QApplication>
#include <QtTest>

using namespace ModelFixture;

// The treemap on a screen scaled by 1.25, where a period of the hatching is
// 8.75 device pixels.
class FractionalScaleTest : public QObject {
    Q_OBJECT

private slots:
    // A flagged folder that fills the view: its hatching runs on straight across
    // the whole tile, every pixel as its neighbour one step along the line.
    void hatchingRunsOnAcrossTheTile_data() {
        QTest::addColumn<ColorMode>("mode");
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("category, light") << ColorMode::category << Appearance::light;
        QTest::newRow("cleanup, dark") << ColorMode::cleanup << Appearance::dark;
    }
    void hatchingRunsOnAcrossTheTile() {
        QFETCH(ColorMode, mode);
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        const QString h = PathUtil::home();
        auto cache = TreeFixture::folder(h + QStringLiteral("/cache"), 1000);
        cache->safety = Safety::review;
        cache->category = Category::packages;
        AppModel model(quietServices());
        model.setResult(result(TreeFixture::folder(h, 1000, {cache})));
        model.setColorMode(mode);
        TreemapView view(&model);
        view.resize(500, 420);
        view.show();
        QCOMPARE(view.tiles().size(), 1);
        const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(picture.devicePixelRatio(), 1.25);
        // The middle of the tile, clear of its corners and of its name and size.
        const QRect inner = QRectF(20 * 1.25, 80 * 1.25, 460 * 1.25, 240 * 1.25).toAlignedRect();
        // Lines about 7 apart across the middle row.
        QVERIFY(HatchCheck::changesAlongRow(picture, inner, inner.center().y()) >= inner.width() / 9);
        const HatchCheck::Step step = HatchCheck::worstStepAlongLines(picture, inner);
        QVERIFY2(
            step.worst <= 6,
            qPrintable(QStringLiteral("%1 at %2, %3").arg(step.worst).arg(step.at.x()).arg(step.at.y())));
        ViewTheme::setAppearance(Appearance::light);
    }
};

int main(int argc, char** argv) {
    // Read when the application starts.
    qputenv("QT_SCALE_FACTOR", "1.25");
    QApplication app(argc, argv);
    FractionalScaleTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fractionalscale.moc"
