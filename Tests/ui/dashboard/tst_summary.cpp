/*
 * Checks the dashboard's four summary figures in two forms: as plain data from MetricFigures, and
 * as the widgets a SummaryBar builds from an AppModel. The data tests pass byte counts and item
 * ids through the fixture and compare the formatted results in display order. The selection test
 * changes the model and reads the bar straight afterwards, so it also requires the bar to update
 * without a turn of the event loop. init and cleanup bracket each data row with the fixture's
 * freeze and release.
 */
#include "ui/kit/ViewTheme.h"
#include "ui/dashboard/DiskBar.h"
#include "ui/treemap/HoverPreview.h"
#include "ui/dashboard/Metric.h"
#include "ui/dashboard/MetricFigures.h"
#include "ui/dashboard/SummaryBar.h"

#include "DashFixture.h"
#include "RenderCheck.h"

#include <QtTest>

using namespace DashFixture;

namespace {
// Decimal gigabyte, typed qint64 because 1000 * GB is 10^12 and would not fit a 32-bit int.
constexpr qint64 GB = 1'000'000'000;
} // namespace

class SummaryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { freeze(); }
    void cleanup() { release(); }

    void figures_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<qint64>("scanned");
        QTest::addColumn<QStringList>("safe");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("numbers"); // the four big numbers
        QTest::addColumn<QStringList>("suffixes");
        const QStringList both{"npm", "pip"};
        // The first number is free space plus the selection: 400 + 4 = 404 GB. The last is total
        // minus free minus scanned: 1000 - 400 - 300 = 300 GB.
        QTest::newRow("after a scan") << 1000 * GB << 400 * GB << 300 * GB << both << both
                                      << QStringList{"404 GB", "4 GB", "22.5 GB", "300 GB"}
                                      << QStringList{"+4 GB", "2 items", "3 items", "system & apps"};
        QTest::newRow("nothing selected shows a plus and zero")
            << 1000 * GB << 400 * GB << 300 * GB << both << QStringList{}
            << QStringList{"400 GB", "4 GB", "22.5 GB", "300 GB"}
            << QStringList{"+0 bytes", "2 items", "3 items", "system & apps"};
        QTest::newRow("one safe item keeps the plural")
            << 1000 * GB << 400 * GB << 300 * GB << QStringList{"pip"} << QStringList{}
            << QStringList{"400 GB", "1 GB", "22.5 GB", "300 GB"}
            << QStringList{"+0 bytes", "1 items", "3 items", "system & apps"};
        // docker adds its 20 GB to the first figure, 400 + 20 = 420 GB, while the review figure
        // stays at 22.5 GB and 3 items.
        QTest::newRow("a selected review item still counts as review")
            << 1000 * GB << 400 * GB << 300 * GB << both << QStringList{"docker"}
            << QStringList{"420 GB", "4 GB", "22.5 GB", "300 GB"}
            << QStringList{"+20 GB", "2 items", "3 items", "system & apps"};
        // The 20 GB selection exceeds the 1 GB scanned and is not capped by it. The last figure
        // becomes 1000 - 400 - 1 = 599 GB.
        QTest::newRow("selection above the scanned bytes adds in full")
            << 1000 * GB << 400 * GB << 1 * GB << both << QStringList{"docker"}
            << QStringList{"420 GB", "4 GB", "22.5 GB", "599 GB"}
            << QStringList{"+20 GB", "2 items", "3 items", "system & apps"};
        // Used space is 100 - 50 = 50 GB against 80 GB scanned, so the difference of -30 GB is
        // clamped to 0 bytes.
        QTest::newRow("used space below the scanned bytes")
            << 100 * GB << 50 * GB << 80 * GB << both << QStringList{}
            << QStringList{"50 GB", "4 GB", "22.5 GB", "0 bytes"}
            << QStringList{"+0 bytes", "2 items", "3 items", "system & apps"};
    }
    void figures() {
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(qint64, scanned);
        QFETCH(QStringList, safe);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, suffixes);
        // The namespace must be spelled out: inside this class a plain figures finds the test
        // slot, which hides the fixture's function.
        const QList<MetricFigure> all =
            MetricFigures::figures(DashFixture::figures(total, free, scanned, selected, safe));
        QStringList gotNumbers, gotSuffixes;
        for (const auto& f : all) {
            gotNumbers << Metric::numberText(f.bytes);
            gotSuffixes << f.suffix;
        }
        QCOMPARE(gotNumbers, numbers);
        QCOMPARE(gotSuffixes, suffixes);
    }

    void figureLooks() {
        const QList<MetricFigure> all =
            MetricFigures::figures(DashFixture::figures(1000 * GB, 400 * GB, 300 * GB, {}, QStringList{}));
        QStringList titles;
        for (const auto& f : all)
            titles << f.title;
        QCOMPARE(titles,
                 (QStringList{"Free after cleanup", "Safe to remove", "Needs review", "Not scanned"}));
        // dot is optional. The outer figures have none; the two middle ones are dereferenced below
        // and so must be set.
        QVERIFY(!all[0].dot && !all[3].dot);
        QCOMPARE(*all[1].dot, ViewTheme::color(Theme::safe()));
        QCOMPARE(*all[2].dot, ViewTheme::color(Theme::review()));
        QCOMPARE(all[0].suffixColor, ViewTheme::color(Theme::safe()));
        QCOMPARE(all[1].previewID, QStringLiteral("card-safe"));
        QCOMPARE(all[2].previewID, QStringLiteral("card-review"));
        QVERIFY(all[0].previewID.isEmpty() && all[3].previewID.isEmpty());
        QVERIFY(all[3].tooltip.startsWith("Used space outside your home folder"));
        QVERIFY(all[0].tooltip.isEmpty());
    }

    void barFollowsTheSelection() {
        AppModel model(quietServices());
        setUp(model);
        SummaryBar bar(&model);
        bar.resize(1000, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.metrics().size(), 4);
        QCOMPARE(bar.metrics()[0]->figure().suffix, QStringLiteral("+4 GB"));
        QCOMPARE(bar.metrics()[3]->toolTip(), bar.metrics()[3]->figure().tooltip);

        // The bar starts with 4 GB selected, so docker makes it 4 + 20 = 24 GB and the first
        // figure 400 + 24 = 424 GB. The review count stays at 3, because selecting an item does
        // not take it out of review.
        model.toggle(model.result()->items[2]); // docker, 20 GB of review
        QCOMPARE(bar.metrics()[0]->figure().suffix, QStringLiteral("+24 GB"));
        QCOMPARE(Metric::numberText(bar.metrics()[0]->figure().bytes), QStringLiteral("424 GB"));
        QCOMPARE(bar.metrics()[2]->figure().suffix, QStringLiteral("3 items"));
        QCOMPARE(bar.diskBar()->parts()[1].bytes, 24 * GB);

        model.setSelection({});
        QCOMPARE(bar.metrics()[0]->figure().suffix, QStringLiteral("+0 bytes"));
        // Only the safe and the review figures answer the pointer with a preview.
        QList<bool> previews;
        // findChild searches the whole subtree and returns null when there is no match, so this
        // records which figures own a preview widget.
        for (Metric* m : bar.metrics())
            previews << (m->findChild<HoverPreview*>() != nullptr);
        QCOMPARE(previews, (QList<bool>{false, true, true, false}));
        // The figures share the row's width equally.
        QVERIFY(qAbs(bar.metrics()[0]->width() - bar.metrics()[3]->width()) <= 1);
    }

    void barRenders_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::light;
        QTest::newRow("dark") << Appearance::dark;
    }
    void barRenders() {
        QFETCH(Appearance, appearance);
        // Set before the bar is constructed, so colours read while building and while painting
        // both belong to the fetched appearance.
        ViewTheme::setAppearance(appearance);
        AppModel model(quietServices());
        setUp(model);
        SummaryBar bar(&model);
        bar.resize(1000, bar.sizeHint().height());
        QVERIFY(bar.height() > 80);
        // grab() renders the bar although it was never shown, so this test does not wait for a
        // window.
        QVERIFY(RenderCheck::inkedPixels(bar.grab().toImage()) > 3000);
    }
};

QTEST_MAIN(SummaryTest)
#include "tst_summary.moc"
