/*
 * Checks that the dashboard's chips, rows, colour key and no-match message fit the room they get,
 * and that the hover passes to another row when rows move under a still pointer. Some tests call
 * the static layout functions with measured widths, while others build real widgets on an AppModel
 * and compare the rectangles these report with their columns. Tests with a `_data` twin run once
 * per row of its table. Where a widget reads a scan result, the model gets it before the widget is
 * built, and widgets whose final layout matters are shown and waited for before they are measured.
 */
#include "ui/dashboard/MainView.h"
#include "ui/dashboard/RecommendationRow.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/dashboard/RowFacts.h"
#include "ui/kit/Chip.h"
#include "ui/treemap/Legend.h"

#include "DashFixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace DashFixture;

namespace {

// Thirty caches of nearly the same size: more rows than a card shows.
ScanResult manyCaches() {
    // Starts from the fixture's result and replaces the items alone, so the other fields of the
    // scan keep usable values.
    ScanResult r = result();
    r.items.clear();
    // Sizes drop by one byte per item, from 1'000'000'000 to 999'999'971, so no two tie and the
    // order by size is fixed. The padded names run from c00 to c29.
    for (int i = 0; i < 30; ++i)
        r.items << item(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), Safety::safe,
                        1'000'000'000 - i);
    return r;
}

// The row now under `point` holds the hover and the treemap mark, and `first` gave them up.
void hoverMovedOn(const RecommendationsCard& card, RecommendationRow* first, QPoint point,
                  const AppModel& model) {
    // A failed check in this helper returns from the helper and not from the test that called it,
    // so callers make it their last step.
    QVERIFY(!first->isHovering());
    RecommendationRow* now = nullptr;
    // A row scrolled out of the viewport still counts as visible to Qt, so the rectangle test on
    // the mapped point does the real choosing.
    for (RecommendationRow* row : card.rows())
        if (row->isVisible() && row->rect().contains(row->mapFromGlobal(point))) now = row;
    QVERIFY(now && now != first);
    QVERIFY(now->isHovering());
    // A missing highlight is compared as an empty id, so the check fails with a message instead of
    // reading a highlight that is not there.
    QCOMPARE(model.highlight() ? model.highlight()->items.first().id : QString(), now->item().id);
}

} // namespace

// What the dashboard draws stays inside the room it has, at every width the window allows.
class RowFitTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row as well, and cleanup follows a failed
    // check too, so every freeze gets its release.
    void init() { freeze(); }
    void cleanup() { release(); }

    // Chips wrap onto another line rather than being cut or left out.
    void chipFlow_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<int>>("lineOf"); // the line each chip starts
        const QStringList texts{"AI prototype", "Local only", "7 uncommitted"};
        // The widths are measured here rather than written down, so the cases below hold with
        // whatever font the machine has.
        QList<qreal> w;
        for (const QString& t : texts)
            w << Chip::sizeFor(t, true).width();
        // Three chips on one line need their own widths plus two gaps of 5.
        const qreal all = w[0] + w[1] + w[2] + 2 * 5;
        // The width is exactly what the chips need, so a flow that demanded even a little spare
        // room would fail here.
        QTest::newRow("room for all") << all << QList<int>{0, 0, 0};
        QTest::newRow("the last one short") << all - 30 << QList<int>{0, 0, 1};
        QTest::newRow("two on a line") << w[0] + w[1] + 5 << QList<int>{0, 0, 1};
        // The widest chip fits with 4 to spare, which is less than the gap of 5, so nothing can
        // stand beside it.
        QTest::newRow("one on a line") << std::max({w[0], w[1], w[2]}) + 4 << QList<int>{0, 1, 2};
    }
    void chipFlow() {
        QFETCH(qreal, width);
        QFETCH(QList<int>, lineOf);
        const QStringList texts{"AI prototype", "Local only", "7 uncommitted"};
        // The 5 is the gap between chips and the 3 the gap between lines; the expected positions
        // below rely on both.
        const auto placed = Chip::flow(texts, true, width, 5, 3);
        QCOMPARE(placed.size(), texts.size());
        const qreal h = Chip::sizeFor(texts[0], true).height();
        for (qsizetype i = 0; i < placed.size(); ++i) {
            QCOMPARE(placed[i].text, texts[i]);
            QCOMPARE(placed[i].rect.size(), Chip::sizeFor(texts[i], true));
            QVERIFY(placed[i].rect.left() >= 0);
            // The 0.01 absorbs rounding from adding up fractional widths; without it a chip that
            // ends exactly at the edge could fail.
            QVERIFY2(placed[i].rect.right() <= width + 0.01, qPrintable(placed[i].text));
            QCOMPARE(placed[i].rect.top(), lineOf[i] * (h + 3));
            // Comparing with the earlier chips alone covers each pair once. Rectangles that merely
            // touch do not intersect.
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY(!placed[i].rect.intersects(placed[j].rect));
        }
    }

    // Only a chip wider than the whole width is cut, and its leading number stays.
    void chipWiderThanTheWidth() {
        const QStringList texts{"12345 uncommitted", "Local only"};
        // Takes 20 off what the first chip needs, so it cannot be whole even on a line of its own.
        const qreal width = Chip::sizeFor(texts[0], true).width() - 20;
        const auto placed = Chip::flow(texts, true, width, 5, 3);
        QCOMPARE(placed.size(), 2);
        // The text is cut at its end, where the ellipsis (0x2026) goes, so the count in front
        // survives.
        QVERIFY2(placed[0].text.startsWith("12345 ") && placed[0].text.endsWith(QChar(0x2026)),
                 qPrintable(placed[0].text));
        QVERIFY(placed[0].rect.right() <= width + 0.01);
        QCOMPARE(placed[1].text, texts[1]);
        // The cut chip uses up its line, so the next one has to wrap.
        QVERIFY(placed[1].rect.top() > placed[0].rect.top());
    }

    // Every chip whose condition holds shows in full, each combination of the kinds with
    // a long title, at the card's width in the window (with its scroll bar): a row takes
    // a second line for chips rather than dropping or cutting one.
    void projectRowsShowEveryChip_data() {
        QTest::addColumn<ProjectInfo>("info");
        QTest::addColumn<QStringList>("chips");
        const QString remote = QStringLiteral("git@example.invalid:p.git");
        // One verdict to test: the tools and history handed to the fixture's facts, and the chip
        // they should lead to. An empty chip means the verdict adds none.
        struct Verdict {
            const char* name;
            QStringList tools;
            bool established;
            QString chip;
        };
        const QList<Verdict> verdicts{{"keep", {}, false, QString()},
                                      {"prototype", {"Claude", "Codex"}, false, "AI prototype"},
                                      {"maintained", {"Claude"}, true, "Maintained"}};
        // Three verdicts, with and without a remote, at three counts make 18 combinations. The
        // skipped ones, maintained without a remote, leave 15.
        for (const Verdict& v : verdicts)
            for (const bool local : {false, true})
                for (const int uncommitted : {0, 7, 12345}) {
                    if (v.established && local) continue; // a maintained project has a remote
                    ProjectInfo info = facts(v.tools, true, local ? std::nullopt : std::optional(remote),
                                             uncommitted, v.established ? std::optional(200) : std::nullopt);
                    // The order of appending is the order the row must show: verdict, remote,
                    // changes. A local prototype with 7 changes expects "AI prototype", "Local
                    // only", "7 uncommitted", and a count of 0 adds nothing.
                    QStringList chips;
                    if (!v.chip.isEmpty()) chips << v.chip;
                    if (local) chips << "Local only";
                    if (uncommitted) chips << QStringLiteral("%1 uncommitted").arg(uncommitted);
                    QTest::addRow("%s%s, %d uncommitted", v.name, local ? ", local only" : "", uncommitted)
                        << info << chips;
                }
    }
    void projectRowsShowEveryChip() {
        QFETCH(ProjectInfo, info);
        QFETCH(QStringList, chips);
        AppModel model(quietServices());
        ScanResult r = result();
        r.items.clear();
        // Twelve rows are meant to overflow the 600 pixels of the card, so that the scroll bar
        // appears. The falling sizes keep them in a fixed order.
        for (int i = 0; i < 12; ++i)
            r.items << project(QStringLiteral("ai-prototype-with-a-rather-long-folder-name-%1").arg(i),
                               2'000'000'000 - i, info, 157'600'000'000, 400);
        model.setResult(r);
        model.setShowProjects(true);
        RecommendationsCard card(&model);
        card.setFixedWidth(MainView::recommendationsWidth);
        card.resize(MainView::recommendationsWidth, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Without the bar the rows would not be measured in the state this test is about, so it
        // stops here rather than pass on other conditions.
        QVERIFY(card.scrollArea()->verticalScrollBar()->isVisible());
        const QList<RecommendationRow*> rows = card.rows();
        QVERIFY(rows.size() >= 3);
        for (int i = 0; i < rows.size(); ++i) {
            RecommendationRow* row = rows[i];
            // Checked before the rectangles, because the loop below uses one index for both:
            // rectangle c belongs to text c.
            QCOMPARE(row->factsTexts(), chips);
            const QRectF text = row->textColumn();
            const QList<QRectF> rects = row->chipRects();
            for (int c = 0; c < rects.size(); ++c) {
                // Compared with the width the whole text needs, so a chip that was shortened to
                // fit shows up as too narrow.
                QVERIFY2(rects[c].width() >= Chip::sizeFor(chips[c], true).width() - 0.01,
                         qPrintable(chips[c]));
                QVERIFY2(rects[c].left() >= text.left() - 0.01 && rects[c].right() <= text.right() + 0.01,
                         qPrintable(chips[c]));
                QVERIFY2(rects[c].bottom() <= row->height(), qPrintable(chips[c]));
                QVERIFY(!rects[c].intersects(row->sizeColumn()));
                for (int d = 0; d < c; ++d)
                    QVERIFY(!rects[c].intersects(rects[d]));
            }
            // The next row starts below this one's last line.
            if (i + 1 < rows.size()) QVERIFY(rows[i + 1]->geometry().top() > row->geometry().bottom());
        }
    }

    // A project row's chips never run under its size column ("7 uncommitted" over "of 5 GB").
    void projectChipsStayInTheTextColumn_data() {
        QTest::addColumn<int>("width");
        for (int w : {320, 345, 400, 480, 700})
            QTest::addRow("%d px", w) << w;
    }
    void projectChipsStayInTheTextColumn() {
        QFETCH(int, width);
        AppModel model(quietServices());
        setUp(model, false);
        CleanupItem p = project(QStringLiteral("webapp"), 2'000'000'000,
                                facts({QStringLiteral("Claude")}, true, std::nullopt, 1234), 157'600'000);
        RecommendationRow row(&model, p);
        // The checks below look at left and right edges alone, so the height may come from
        // sizeHint whatever width that assumes.
        row.resize(width, row.sizeHint().height());
        const QRectF text = row.textColumn();
        // With the two columns apart, a chip that stays in the text column cannot reach the size
        // column.
        QVERIFY(text.right() < row.sizeColumn().left());
        const auto chips = row.chipRects();
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!chips.isEmpty());
        for (const QRectF& chip : chips) {
            QVERIFY2(chip.left() >= text.left() - 0.01 && chip.right() <= text.right() + 0.01,
                     qPrintable(QStringLiteral("chip %1..%2 in %3..%4")
                                    .arg(chip.left())
                                    .arg(chip.right())
                                    .arg(text.left())
                                    .arg(text.right())));
        }
    }

    // A narrow idle line takes a second line: the figure, "untouched" and the threshold stay whole.
    void idleLinesKeepEveryKeyWord_data() {
        QTest::addColumn<QString>("figure"); // empty: the wording without a figure
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<qreal>("cut"); // pixels fewer than the whole text needs
        QTest::addColumn<int>("lines");
        // A cut of 0 gives exactly the width of the text, which must still count as fitting on one
        // line.
        QTest::newRow("fits") << "64.6 MB"
                              << "for 6+ months" << 0.0 << 1;
        QTest::newRow("a little short") << "64.6 MB"
                                        << "for 6+ months" << 12.0 << 2;
        QTest::newRow("much shorter") << "64.6 MB"
                                      << "for 6+ months" << 40.0 << 2;
        QTest::newRow("a year") << "3.88 GB"
                                << "for 1+ year" << 30.0 << 2;
        QTest::newRow("no figure, a little short") << ""
                                                   << "for 6+ months" << 10.0 << 2;
    }
    void idleLinesKeepEveryKeyWord() {
        QFETCH(QString, figure);
        QFETCH(QString, threshold);
        QFETCH(qreal, cut);
        QFETCH(int, lines);
        // The facts are filled in by hand, so idleLines is tested apart from the code that words
        // them. The text has to be its parts joined by single spaces, as in "64.6 MB untouched for
        // 6+ months".
        RowFacts::Facts facts;
        facts.idleFigure = figure;
        facts.idleThreshold = threshold;
        facts.idleText = figure.isEmpty() ? "Untouched " + threshold : figure + " untouched " + threshold;
        const QFontMetricsF metrics(ViewTheme::font(10.5));
        const qreal width = metrics.horizontalAdvance(facts.idleText) - cut;
        const QStringList shown = RowFacts::idleLines(facts, width, metrics);
        QCOMPARE(shown.size(), lines);
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
        // Joining the lines again shows that no word was dropped, repeated or shortened at the
        // break.
        QCOMPARE(shown.join(' '), facts.idleText);
        const QString untouched = figure.isEmpty() ? "Untouched" : "untouched";
        // In the case without a figure the first word is empty, which every line contains, so that
        // check passes by itself.
        for (const QString& word : {figure, untouched, threshold}) {
            // Each part has to sit within a single line. A break inside "for 6+ months" would pass
            // the join above but fail here.
            bool whole = false;
            for (const QString& line : shown)
                whole = whole || line.contains(word);
            QVERIFY2(whole, qPrintable(word + " in " + shown.join(" | ")));
        }
    }

    // In a row the idle wording's lines all show, and the row is tall enough for them.
    void idleRowHasRoomForItsLines_data() {
        QTest::addColumn<int>("width");
        for (int w : {300, 345, 383, 400})
            QTest::addRow("%d px", w) << w;
    }
    void idleRowHasRoomForItsLines() {
        QFETCH(int, width);
        AppModel model(quietServices());
        ScanResult r = result();
        CleanupItem cache =
            item(QStringLiteral("Gradle caches and wrapper downloads"), Safety::safe, 640'000'000);
        // The entries add up to the item's 640'000'000 bytes. Only the first is long unused, so
        // the row should speak of 64.6 MB and not of the whole.
        cache.entries = {entry("/h/.gradle/a", 64'600'000), entry("/h/.gradle/b", 575'400'000)};
        cache.entries[0].lastUsed = now.addDays(-400);
        cache.entries[1].lastUsed = now;
        r.items = {cache};
        model.setResult(r);
        RecommendationRow row(&model, cache);
        // A height of 10 is too small on purpose: the row has to correct it to what heightFor
        // gives for this width.
        row.resize(width, 10);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.height(), RecommendationRow::heightFor(cache, model, width));
        const QStringList lines = row.factsTexts();
        QVERIFY(!lines.isEmpty());
        // The lines are joined because their number depends on the width, while the wording must
        // not.
        QCOMPARE(lines.join(' '), QStringLiteral("64.6 MB untouched for 6+ months"));
        const QRectF facts = row.factsArea();
        QVERIFY(facts.bottom() <= row.height());
        // The area must hold all lines at full font height, so two lines need at least twice that
        // height.
        QVERIFY(facts.height() >= lines.size() * QFontMetricsF(ViewTheme::font(10.5)).height());
    }

    // At the narrowest explorer card the colour key wraps rather than cutting a label.
    void legendStaysInItsWidth_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("width");
        for (int w : {60, 200, 420, 560, 900}) {
            QTest::addRow("category, %d px", w) << int(ColorMode::category) << w;
            QTest::addRow("cleanup, %d px", w) << int(ColorMode::cleanup) << w;
        }
    }
    void legendStaysInItsWidth() {
        QFETCH(int, mode);
        QFETCH(int, width);
        Legend legend{ColorMode(mode)};
        const auto placed = Legend::place(ColorMode(mode), width);
        // One placed entry per swatch: even at 60 pixels no label may be dropped to make the rest
        // fit.
        QCOMPARE(placed.size(), Legend::swatches(ColorMode(mode)).size());
        for (const auto& p : placed)
            QVERIFY2(p.rect.left() >= 0 && p.rect.right() <= width + 0.01, qPrintable(p.label));
        // The widget asks for the height of every line.
        QCOMPARE(legend.heightForWidth(width), qCeil(placed.last().rect.bottom()));
        // Layouts ask heightForWidth only of widgets that report this; otherwise the extra lines
        // would get no room.
        QVERIFY(legend.hasHeightForWidth());
    }

    // The no-match message takes the list's width and its whole height.
    void noMatchMessageHasRoom() {
        AppModel model(quietServices());
        ScanResult r = result();
        // The items are picked by position, so this depends on the order of the fixture's result
        // and on its having at least six.
        r.items = {r.items[0], r.items[5]}; // npm and library: no prototype among them
        model.setResult(r);
        model.setShowProjects(true);
        // Neither item passes this filter, so the list is empty and the card shows its message.
        model.setProjectFilter(ProjectFilter::prototypes);
        RecommendationsCard card(&model);
        card.resize(345, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QWidget* message = card.noMatchMessage();
        QVERIFY(message);
        auto* label = message->findChild<QLabel*>();
        QVERIFY(label);
        // Measured on the viewport, which is the list's real width once frame and scroll bar are
        // taken off. The label may be up to 40 pixels narrower than that.
        const int listWidth = card.scrollArea()->viewport()->width();
        QVERIFY2(label->width() >= listWidth - 40,
                 qPrintable(QStringLiteral("label %1 of %2").arg(label->width()).arg(listWidth)));
        // Asks what the wrapped text needs at the width the label really got, so a cut last line
        // fails.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // QRect::bottom names the last pixel row inside, so in a message 100 high the label may
        // end at 99 at most.
        QVERIFY(label->geometry().bottom() < message->height());
    }

    // A row that scrolls under a still pointer takes the hover; the one that left gives it up.
    void hoverFollowsAScroll() {
        AppModel model(quietServices());
        model.setResult(manyCaches());
        RecommendationsCard card(&model);
        card.resize(400, 500);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QList<RecommendationRow*> rows = card.rows();
        // Row 3 is used below, and the scroll brings rows from further down under the pointer, so
        // enough of them must exist.
        QVERIFY(rows.size() > 6);
        RecommendationRow* first = rows[3];
        // Taken in screen coordinates before anything moves, as the pointer stays there while the
        // rows do not.
        const QPoint point = first->mapToGlobal(first->rect().center());
        // This places the pointer on the screen, and the call to enter then starts the hover on
        // the row.
        QCursor::setPos(point);
        enter(first, first->rect().center());
        QVERIFY(first->isHovering());
        // Two row heights carry the row fully away from the pointer, so no part of it can still be
        // hovered.
        card.scrollArea()->verticalScrollBar()->setValue(first->height() * 2);
        QCoreApplication::processEvents();
        QVERIFY(!first->isHovering());
        hoverMovedOn(card, first, point, model);
    }

    // The same when the rows move on the screen without a scroll: the card moves in its
    // parent, a parent moves in the window (a layout change), or the window moves (full screen).
    void hoverFollowsAMove_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("the card moves in its parent") << 0;
        QTest::newRow("a parent moves in the window") << 1;
        QTest::newRow("the window moves") << 2;
    }
    void hoverFollowsAMove() {
        QFETCH(int, how);
        AppModel model(quietServices());
        model.setResult(manyCaches());
        // Declared after the model, so the window and the card inside it are destroyed while the
        // model still exists.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* above = new QWidget(&window);
        above->setFixedHeight(20);
        column->addWidget(above);
        auto* middle = new QWidget(&window);
        auto* inner = new QVBoxLayout(middle);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* card = new RecommendationsCard(&model, middle);
        // A fixed size keeps the card from being resized by the layout changes below, so its rows
        // move without a scroll or a new arrangement.
        card->setFixedSize(MainView::recommendationsWidth, 500);
        inner->addWidget(card);
        // The stretch takes the spare height, so a larger top margin pushes the card down instead
        // of squeezing it.
        inner->addStretch(1);
        column->addWidget(middle, 1);
        // The strip of 20 and the card of 500 leave about 380 of the 900 pixels for the card to
        // move down.
        window.resize(MainView::recommendationsWidth, 900);
        window.move(100, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<RecommendationRow*> rows = card->rows();
        QVERIFY(rows.size() > 6);
        RecommendationRow* first = rows[3];
        const QPoint point = first->mapToGlobal(first->rect().center());
        QCursor::setPos(point);
        enter(first, first->rect().center());
        QVERIFY(first->isHovering());

        // The rows move down here, so one listed before row 3 comes under the pointer. Starting
        // from row 3 leaves rows above it to do so.
        const int by = 2 * first->height() + 2;
        // Each case moves a different ancestor. The card's position in its parent changes in case
        // 0 alone, in case 1 its parent moves, and in case 2 nothing inside the window does.
        if (how == 0) inner->setContentsMargins(0, by, 0, 0);
        if (how == 1) above->setFixedHeight(20 + by);
        if (how == 2) window.move(window.pos() + QPoint(0, by));
        // Layouts and the window system apply the move later, so the test first waits until the
        // row has left the point and then for the hover to follow.
        QTRY_VERIFY(first->mapToGlobal(first->rect().center()) != point);
        QTRY_VERIFY(!first->isHovering());
        hoverMovedOn(*card, first, point, model);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc file has to be included after
// it for the program to link.
QTEST_MAIN(RowFitTest)
#include "tst_rowfit.moc"
