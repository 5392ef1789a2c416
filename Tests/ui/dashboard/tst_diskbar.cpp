/*
 * Checks the disk bar from its plain computations up to real windows. Table tests feed fixture
 * figures or bare parts to `DiskBarParts`, and one replays scripts of events against the
 * `DiskBarHover` state machine. The window tests put a `DiskBar` on an `AppModel`, send it
 * synthetic mouse events and read back its popover, legend and hover state. They run the delayed
 * close by hand through `closeTaskRan`, so no test has to wait for the pause to pass.
 */
#include "ui/kit/ViewTheme.h"
#include "ui/dashboard/DiskBar.h"
#include "ui/dashboard/DiskBarHover.h"
#include "ui/dashboard/DiskBarParts.h"
#include "ui/dashboard/DiskLegend.h"

#include "DashFixture.h"
#include "RenderCheck.h"

#include <QtTest>

using namespace DashFixture;
using Bytes64 = QList<qint64>;

namespace {

// Being a 64-bit constant, it makes products such as `1000 * GB` 64-bit too; they would overflow
// an int, and the table columns accept only the exact type.
constexpr qint64 GB = 1'000'000'000;

Bytes64 bytesOf(const QList<DiskBarPart>& parts) {
    Bytes64 out;
    for (const auto& p : parts)
        out << p.bytes;
    return out;
}

QList<int> idsOf(const QList<DiskBarPart>& parts) {
    QList<int> out;
    for (const auto& p : parts)
        out << p.id;
    return out;
}

// Sets only what the width and legend row computations are tested on; the other fields keep their
// defaults.
DiskBarPart part(int id, qint64 bytes) {
    DiskBarPart p;
    p.id = id;
    p.bytes = bytes;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name plus
// `_data`. `init` and `cleanup` surround every row, also one that fails.
class DiskBarTest : public QObject {
    Q_OBJECT

private slots:
    void init() { freeze(); }
    void cleanup() { release(); }

    // Fixture: safe npm 3 GB and pip 1 GB; review docker 20 GB, projects webapp 2 GB and library 0.5 GB.
    void segments_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<qint64>("scanned");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<Bytes64>("bytes"); // free, selected, safe rest, review rest, own files, outside
        // Used space is 1,000 - 400 = 600 GB, of which 300 lie outside the scan. Of the 300
        // scanned, 4 are selected and 22.5 need review, which leaves 273.5 GB of own files.
        QTest::newRow("safe selected after a scan")
            << 1000 * GB << 400 * GB << 300 * GB << QStringList{"npm", "pip"}
            << Bytes64{400 * GB, 4 * GB, 0, 22'500'000'000, 273'500'000'000, 300 * GB};
        // The same 4 GB move from selected to safe; a selection only shifts bytes between groups,
        // so own files stay at 273.5 GB.
        QTest::newRow("nothing selected")
            << 1000 * GB << 400 * GB << 300 * GB << QStringList{}
            << Bytes64{400 * GB, 0, 4 * GB, 22'500'000'000, 273'500'000'000, 300 * GB};
        // Docker's 20 GB count once, as selected: review keeps 22.5 - 20 = 2.5 GB.
        QTest::newRow("a selected review item leaves needs review")
            << 1000 * GB << 400 * GB << 300 * GB << QStringList{"docker"}
            << Bytes64{400 * GB, 20 * GB, 4 * GB, 2'500'000'000, 273'500'000'000, 300 * GB};
        // The 23 GB selected are cut to the 10 GB scanned, but the rests subtract the full items:
        // safe keeps pip's 1 GB, review 2.5 GB. Own files stop at 0 instead of going negative, and
        // outside is 1,000 - 400 - 10 = 590 GB.
        QTest::newRow("selection above the scanned bytes")
            << 1000 * GB << 400 * GB << 10 * GB << QStringList{"docker", "npm"}
            << Bytes64{400 * GB, 10 * GB, 1 * GB, 2'500'000'000, 0, 590 * GB};
        // Used space is 50 GB, less than the 80 scanned, so outside stops at 0. Own files still
        // come from the scan, 80 - 4 - 22.5 = 53.5 GB, and the parts add up to 130 GB on a volume
        // of 100.
        QTest::newRow("used space below the scanned bytes")
            << 100 * GB << 50 * GB << 80 * GB << QStringList{}
            << Bytes64{50 * GB, 0, 4 * GB, 22'500'000'000, 53'500'000'000, 0};
        // Free is passed on uncut although it exceeds the total. Own files are 30 - 1 - 3 - 22.5 =
        // 3.5 GB.
        QTest::newRow("free above the total")
            << 10 * GB << 20 * GB << 30 * GB << QStringList{"pip"}
            << Bytes64{20 * GB, 1 * GB, 3 * GB, 22'500'000'000, 3'500'000'000, 0};
        // With 0 bytes scanned the selected part is cut to 0, yet npm still leaves the safe rest,
        // which drops from 4 GB to 1. The LL suffix gives the literals the type of the qint64
        // columns.
        QTest::newRow("no volume figures")
            << 0LL << 0LL << 0LL << QStringList{"npm"} << Bytes64{0, 0, 1 * GB, 22'500'000'000, 0, 0};
    }
    void segments() {
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(qint64, scanned);
        QFETCH(QStringList, selected);
        QFETCH(Bytes64, bytes);
        const QList<DiskBarPart> parts = DiskBarParts::parts(figures(total, free, scanned, selected));
        // Ids run against the bar's order: position 0 is Free with id 5, the last position is the
        // space outside the scan with id 0. All six parts are there even at 0 bytes.
        QCOMPARE(idsOf(parts), (QList<int>{5, 4, 3, 2, 1, 0}));
        QCOMPARE(bytesOf(parts), bytes);
    }

    void segmentLooks() {
        const QList<DiskBarPart> parts = DiskBarParts::parts(figures(1000 * GB, 400 * GB, 300 * GB, {}));
        QStringList titles;
        for (const auto& p : parts)
            titles << p.title;
        QCOMPARE(titles, (QStringList{"Free", "Selected for cleanup", "Safe to remove", "Needs review",
                                      "Your files", "System & apps"}));
        // The indexes below are positions in the bar, not ids.
        QCOMPARE(parts[0].color, QColor(0x3B, 0x82, 0xF6));
        QCOMPARE(parts[2].color.alphaF(), 0.4f);
        QCOMPARE(parts[3].color.alphaF(), 0.75f);
        // `rgb()` ignores the alpha, so the hue and the opacity are checked apart.
        QCOMPARE(parts[4].color.rgb(), QColor(124, 111, 240).rgb());
        QCOMPARE(parts[4].color.alphaF(), 0.55f);
        QCOMPARE(parts[1].detail, QStringLiteral("Freed when you click Clean up."));
    }

    void widths_data() {
        QTest::addColumn<Bytes64>("bytes");
        QTest::addColumn<qint64>("total");
        // A width is the part's share of the bar less a gap of 2 points, and not below 0: 512 of
        // 1,024 bytes over 128 points are 64, drawn as 62.
        QTest::addColumn<QList<qreal>>("widths");
        // A bar 128 points wide over 1,024 bytes: every byte is an eighth of a point.
        QTest::newRow("shares less the gap") << Bytes64{512, 256, 256} << 1024LL << QList<qreal>{62, 30, 30};
        // 8 bytes are 1 point, less than the gap, so nothing is left to draw; 24 bytes are 3
        // points and keep 1.
        QTest::newRow("zero and tiny parts draw nothing")
            << Bytes64{0, 8, 24} << 1024LL << QList<qreal>{0, 0, 1};
        QTest::newRow("negative bytes draw nothing") << Bytes64{-512} << 1024LL << QList<qreal>{0};
        // The single byte is then the whole bar: 1 / 1 * 128 - 2 = 126.
        QTest::newRow("a total of 0 divides by 1") << Bytes64{0, 1} << 0LL << QList<qreal>{0, 126};
        // Nothing scales the parts down to fit: each fills the bar by itself, so the widths may
        // sum to more than the bar has.
        QTest::newRow("parts above the total overflow")
            << Bytes64{1024, 1024} << 1024LL << QList<qreal>{126, 126};
    }
    void widths() {
        QFETCH(Bytes64, bytes);
        QFETCH(qint64, total);
        QFETCH(QList<qreal>, widths);
        QList<DiskBarPart> parts;
        for (qint64 b : bytes)
            parts << part(0, b);
        // Totals and bar width are powers of two or 1, so the expected widths are exact and the
        // lists can be compared without a tolerance.
        QCOMPARE(DiskBarParts::widths(parts, total, 128), widths);
    }

    void percent_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0LL << 1000LL << "0%";
        // A share above 0 but below 1 % must not read as 0%, which would look like nothing at all.
        QTest::newRow("0.3 %") << 3LL << 1000LL << "<1%";
        QTest::newRow("exactly 1 %") << 10LL << 1000LL << "1%";
        // Halves go up: 12.5 becomes 13, not the even 12. In the next row 99.5 becomes 100, so
        // "100%" does not prove that a part fills the disk.
        QTest::newRow("12.5 % rounds up") << 125LL << 1000LL << "13%";
        QTest::newRow("99.5 %") << 995LL << 1000LL << "100%";
        QTest::newRow("everything") << 1000LL << 1000LL << "100%";
        QTest::newRow("a total of 0 divides by 1") << 0LL << 0LL << "0%";
        // 5 / 1 is 500 %; the text has no upper limit.
        QTest::newRow("bytes over a total of 0") << 5LL << 0LL << "500%";
    }
    void percent() {
        QFETCH(qint64, bytes);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(DiskBarParts::percent(bytes, total), text);
        // The legend must print the same text as the plain function. It needs no parts for this,
        // only the total.
        QCOMPARE(DiskLegend({}, total, std::nullopt).percent(bytes), text);
    }

    void legendRows_data() {
        QTest::addColumn<Bytes64>("bytes"); // in bar order: ids 5, 4, 3, 2, 1, 0
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("freeAfter");
        // Free keeps its row at 0 bytes, while the other empty parts, ids 4, 2 and 0, lose theirs.
        // With nothing selected there is no line for the space after cleanup, which the test reads
        // as an empty text.
        QTest::newRow("a full disk still lists Free")
            << Bytes64{0, 0, 5, 0, 7, 0} << QList<int>{5, 3, 1} << QString();
        // The second figure is free plus selected, 2 + 1 = 3 GB. Three bytes are enough to keep
        // the row of id 0.
        QTest::newRow("a selection adds the free after cleanup line")
            << Bytes64{2 * GB, 1 * GB, 0, 0, 0, 3} << QList<int>{5, 4, 0} << QStringLiteral("2 GB → 3 GB");
        QTest::newRow("everything present") << Bytes64{1, 2, 3, 4, 5, 6} << QList<int>{5, 4, 3, 2, 1, 0}
                                            << QStringLiteral("1 byte → 3 bytes");
    }
    void legendRows() {
        QFETCH(Bytes64, bytes);
        QFETCH(QList<int>, ids);
        QFETCH(QString, freeAfter);
        const QList<int> order{5, 4, 3, 2, 1, 0};
        QList<DiskBarPart> parts;
        // Bytes and ids are paired by position, so a row has to list six values.
        for (int i = 0; i < order.size(); ++i)
            parts << part(order[i], bytes[i]);
        QCOMPARE(idsOf(DiskBarParts::legendRows(parts)), ids);
        QCOMPARE(DiskBarParts::freeAfterCleanup(parts).value_or(QString()), freeAfter);
    }

    // Events: bar+, bar-, legend+, legend-, seg:N, dismiss, fire (the pending close runs, if any).
    void hoverStates_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("hovered"); // -1: none
        QTest::newRow("opens at once") << QStringList{"bar+", "seg:3"} << true << 3;
        // There is no event for leaving a segment; entering segment 2 simply replaces 4.
        QTest::newRow("leaving a segment changes nothing")
            << QStringList{"bar+", "seg:4", "seg:2"} << true << 2;
        QTest::newRow("closes after the pause")
            << QStringList{"bar+", "seg:3", "bar-", "fire"} << false << -1;
        // The second bar+ cancels the close that bar- asked for, so fire finds nothing to run. No
        // segment was entered, hence -1.
        QTest::newRow("back on the bar in time") << QStringList{"bar+", "bar-", "bar+", "fire"} << true << -1;
        QTest::newRow("bar, then legend") << QStringList{"bar+", "bar-", "legend+", "fire"} << true << -1;
        // The enter comes before the leave here and so cannot cancel its close. The close has to
        // notice that the pointer is on the legend and keep both the legend and the segment.
        QTest::newRow("legend entered before the bar is left")
            << QStringList{"bar+", "seg:1", "legend+", "bar-", "fire"} << true << 1;
        QTest::newRow("bar entered before the legend is left")
            << QStringList{"bar+", "legend+", "bar-", "bar+", "legend-", "fire"} << true << -1;
        QTest::newRow("leaving the legend closes it")
            << QStringList{"bar+", "bar-", "legend+", "legend-", "fire"} << false << -1;
        // Dismissing hides the legend only; `hovered` is cleared by a close that really runs, as
        // the next row shows.
        QTest::newRow("a dismissed legend keeps the segment until the next close")
            << QStringList{"bar+", "seg:2", "dismiss"} << false << 2;
        QTest::newRow("the next close clears it")
            << QStringList{"bar+", "seg:2", "dismiss", "bar-", "fire"} << false << -1;
    }
    void hoverStates() {
        QFETCH(QStringList, events);
        QFETCH(bool, shown);
        QFETCH(int, hovered);
        DiskBarHover hover;
        // Plays the part of the bar's timer. The state machine owns none: it answers each enter or
        // leave with what to do about the pending close, and an answer other than cancel or
        // restart leaves it as it is.
        bool pending = false;
        const auto apply = [&pending](DiskBarHover::Close c) {
            if (c == DiskBarHover::Close::cancel) pending = false;
            if (c == DiskBarHover::Close::restart) pending = true;
        };
        for (const QString& e : events) {
            if (e == "bar+") apply(hover.enterBar());
            if (e == "bar-") apply(hover.leaveBar());
            if (e == "legend+") apply(hover.enterLegend());
            if (e == "legend-") apply(hover.leaveLegend());
            // `mid(4)` drops "seg:", so "seg:3" enters segment 3. The call gives no answer for the
            // timer, so a pending close is unaffected.
            if (e.startsWith("seg:")) hover.enterSegment(e.mid(4).toInt());
            if (e == "dismiss") hover.dismissed();
            // Without a pending close this event does nothing, like a stopped timer, and a close
            // that runs is used up.
            if (e == "fire" && pending) {
                pending = false;
                hover.closeDue();
            }
        }
        QCOMPARE(hover.showLegend, shown);
        QCOMPARE(hover.hovered.value_or(-1), hovered);
    }

    void barOpensAndClosesTheLegend() {
        AppModel model(quietServices());
        setUp(model);
        DiskBar bar(&model);
        bar.resize(512, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.barRect().height(), DiskBar::thinHeight);

        // Free is the first 40 % of the bar: 400 GB of 1,000 GB.
        const QPointF onFree(bar.barRect().left() + 50, bar.height() / 2.0);
        // The move alone, with no enter event before it, must open the legend. Free reaches to
        // about 0.4 * 512 = 204 points, so 50 is well inside it.
        move(&bar, onFree);
        QVERIFY(bar.popover());
        QVERIFY(bar.popover()->isVisible());
        QCOMPARE(bar.hoverState().hovered.value_or(-1), 5);
        QVERIFY(!bar.closePending());
        QCOMPARE(bar.legend()->sizeHint().width(), 380);

        // A y of -30 is above the widget, so the move counts as leaving. It only schedules the
        // close; the popover has to survive until the close runs.
        move(&bar, QPointF(bar.width() / 2.0, -30));
        QVERIFY(bar.closePending());
        QVERIFY(bar.popover());
        bar.closeTaskRan();
        QVERIFY(!bar.popover());
        QVERIFY(!bar.hoverState().hovered);
    }

    void legendStaysOpenWhenItsEnterComesFirst() {
        AppModel model(quietServices());
        setUp(model);
        DiskBar bar(&model);
        bar.resize(512, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        move(&bar, QPointF(bar.width() / 2.0, bar.height() / 2.0));
        QWidget* popover = bar.popover();
        QVERIFY(popover);

        enter(popover); // the popover's enter arrives before the bar's leave
        leave(&bar);
        // The late leave schedules a close although the pointer is on the legend. Running it must
        // change nothing, or the legend would vanish under the pointer.
        QVERIFY(bar.closePending());
        bar.closeTaskRan();
        QVERIFY(bar.popover());

        // Now the pointer is on neither, so the same close goes through.
        leave(popover);
        QVERIFY(bar.closePending());
        bar.closeTaskRan();
        QVERIFY(!bar.popover());
    }

    void clickElsewhereDismissesTheLegend() {
        AppModel model(quietServices());
        setUp(model);
        DiskBar bar(&model);
        bar.resize(512, bar.sizeHint().height());
        bar.show();
        // A second top-level window gives the click a target outside both the bar and its popover.
        QWidget elsewhere;
        elsewhere.resize(50, 50);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        // The rectangles are in bar order, so the first one is Free, id 5.
        const QRectF free = bar.segmentRects().first();
        move(&bar, free.center());
        QVERIFY(bar.popover());
        QTest::mouseClick(bar.popover(), Qt::LeftButton, {}, QPoint(20, 40));
        QVERIFY(bar.popover()); // a click inside the legend keeps it
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QVERIFY(!bar.popover());
        // The segment stays marked until the next close runs.
        QCOMPARE(bar.hoverState().hovered.value_or(-1), 5);
        leave(&bar);
        bar.closeTaskRan();
        QVERIFY(!bar.hoverState().hovered);
    }

    void legendFollowsTheSelection() {
        AppModel model(quietServices());
        setUp(model, false);
        DiskBar bar(&model);
        bar.resize(512, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        move(&bar, QPointF(bar.width() / 2.0, bar.height() / 2.0));
        // Measured while the legend is open, to show later that it follows the model without being
        // reopened. Selecting adds two lines and removes one, so the height must grow.
        const int without = bar.legend()->sizeHint().height();
        // Position 1 is the selected part: 0 bytes now, npm and pip's 4 GB after `selectSafe`.
        QCOMPARE(bar.parts()[1].bytes, 0);
        model.selectSafe();
        QCOMPARE(bar.parts()[1].bytes, 4 * GB);
        // The "Selected for cleanup" row and the free-after-cleanup line appear; "Safe to remove" goes.
        QVERIFY(bar.legend()->sizeHint().height() > without);
    }

    void legendRenders_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::light;
        QTest::newRow("dark") << Appearance::dark;
    }
    void legendRenders() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        DiskLegend legend(DiskBarParts::sampleParts(), DiskBarParts::sampleTotal,
                          DiskBarParts::sampleHovered);
        legend.resize(legend.sizeHint());
        QCOMPARE(legend.width(), 380);
        const QImage picture = legend.grab().toImage();
        // A lower bound fails on an empty picture but tolerates the font differences between
        // machines that a comparison with a stored image would not.
        QVERIFY(RenderCheck::inkedPixels(picture) > 2000);

        AppModel model(quietServices());
        setUp(model);
        DiskBar bar(&model);
        bar.resize(512, bar.sizeHint().height());
        // `grab` renders the widget without showing it, so no window has to be waited for.
        QVERIFY(RenderCheck::inkedPixels(bar.grab().toImage()) > 1000);
    }
};

// Supplies `main` with the application object that widgets need. The include below is required
// because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(DiskBarTest)
#include "tst_diskbar.moc"
