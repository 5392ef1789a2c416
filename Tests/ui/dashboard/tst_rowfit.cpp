#include "ui/dashboard/RecommendationRow.h"
#include "ui/dashboard/RecommendationsCard.h"
#include "ui/dashboard/RowFacts.h"
#include "ui/kit/Chip.h"
#include "ui/treemap/Legend.h"

#include "DashFixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace DashFixture;

// What the dashboard draws stays inside the room it has, at every width the window allows.
class RowFitTest : public QObject {
    Q_OBJECT

private slots:
    void init() { freeze(); }
    void cleanup() { release(); }

    void chipRow_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("whole");      // chips at their own size
        QTest::addColumn<bool>("shortened"); // one more, cut with an ellipsis
        const QStringList texts{"AI prototype", "Local only", "7 uncommitted"};
        qreal all = 0;
        for (const QString& t : texts)
            all += Chip::sizeFor(t, true).width() + 5;
        const qreal first = Chip::sizeFor(texts[0], true).width();
        QTest::newRow("room for all") << all << 3 << false;
        QTest::newRow("last one shortened") << all - 30 << 2 << true;
        QTest::newRow("too little for a second") << first + 8 << 1 << false;
        QTest::newRow("only part of the first") << first - 20 << 0 << true;
        QTest::newRow("no room") << 0.0 << 0 << false;
    }
    void chipRow() {
        QFETCH(qreal, width);
        QFETCH(int, whole);
        QFETCH(bool, shortened);
        const QStringList texts{"AI prototype", "Local only", "7 uncommitted"};
        const auto row = Chip::fitRow(texts, true, width, 5);
        QCOMPARE(row.size(), whole + (shortened ? 1 : 0));
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY(row[i].rect.left() >= 0);
            QVERIFY2(row[i].rect.right() <= width + 0.01, qPrintable(row[i].text));
            if (i < whole) QCOMPARE(row[i].text, texts[i]);
        }
        if (shortened) QVERIFY(row.last().text.endsWith(QChar(0x2026)));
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
        row.resize(width, row.sizeHint().height());
        const QRectF text = row.textColumn();
        QVERIFY(text.right() < row.sizeColumn().left());
        const auto chips = row.chipRects();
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

    // A narrow idle line keeps the figure and the threshold, the words between give way.
    void idleTextKeepsFigureAndThreshold_data() {
        QTest::addColumn<qreal>("cut"); // pixels fewer than the whole text needs
        QTest::newRow("fits") << 0.0;
        QTest::newRow("a little short") << 12.0;
        QTest::newRow("much shorter") << 40.0;
    }
    void idleTextKeepsFigureAndThreshold() {
        QFETCH(qreal, cut);
        RowFacts::Facts facts;
        facts.idleFigure = QStringLiteral("3.88 GB");
        facts.idleThreshold = QStringLiteral("for 1+ year");
        facts.idleText = QStringLiteral("3.88 GB untouched for 1+ year");
        const QFontMetricsF metrics(ViewTheme::font(10.5));
        const qreal width = metrics.horizontalAdvance(facts.idleText) - cut;
        const QString shown = RowFacts::fitIdleText(facts, width, metrics);
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
        QVERIFY2(shown.startsWith(facts.idleFigure), qPrintable(shown));
        QVERIFY2(shown.endsWith(facts.idleThreshold), qPrintable(shown));
        if (cut == 0) QCOMPARE(shown, facts.idleText);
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
        QCOMPARE(placed.size(), Legend::swatches(ColorMode(mode)).size());
        for (const auto& p : placed)
            QVERIFY2(p.rect.left() >= 0 && p.rect.right() <= width + 0.01, qPrintable(p.label));
        // The widget asks for the height of every line.
        QCOMPARE(legend.heightForWidth(width), qCeil(placed.last().rect.bottom()));
        QVERIFY(legend.hasHeightForWidth());
    }

    // The no-match message takes the list's width and its whole height.
    void noMatchMessageHasRoom() {
        AppModel model(quietServices());
        ScanResult r = result();
        r.items = {r.items[0], r.items[5]}; // npm and library: no prototype among them
        model.setResult(r);
        model.setShowProjects(true);
        model.setProjectFilter(ProjectFilter::prototypes);
        RecommendationsCard card(&model);
        card.resize(345, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QWidget* message = card.noMatchMessage();
        QVERIFY(message);
        auto* label = message->findChild<QLabel*>();
        QVERIFY(label);
        const int listWidth = card.scrollArea()->viewport()->width();
        QVERIFY2(label->width() >= listWidth - 40,
                 qPrintable(QStringLiteral("label %1 of %2").arg(label->width()).arg(listWidth)));
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(label->geometry().bottom() < message->height());
    }

    // A row that scrolls under a still pointer takes the hover; the one that left gives it up.
    void hoverFollowsAScroll() {
        AppModel model(quietServices());
        ScanResult r = result();
        QList<CleanupItem> many;
        for (int i = 0; i < 30; ++i)
            many << item(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), Safety::safe,
                         1'000'000'000 - i);
        r.items = many;
        model.setResult(r);
        RecommendationsCard card(&model);
        card.resize(400, 500);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QList<RecommendationRow*> rows = card.rows();
        QVERIFY(rows.size() > 6);
        RecommendationRow* first = rows[3];
        const QPoint point = first->mapToGlobal(first->rect().center());
        QCursor::setPos(point);
        enter(first, first->rect().center());
        QVERIFY(first->isHovering());
        card.scrollArea()->verticalScrollBar()->setValue(first->height() * 2);
        QCoreApplication::processEvents();
        QVERIFY(!first->isHovering());
        RecommendationRow* now = nullptr;
        for (RecommendationRow* row : card.rows())
            if (row->isVisible() && row->rect().contains(row->mapFromGlobal(point))) now = row;
        QVERIFY(now && now != first);
        QVERIFY(now->isHovering());
        QCOMPARE(model.highlight() ? model.highlight()->items.first().id : QString(), now->item().id);
    }
};

QTEST_MAIN(RowFitTest)
#include "tst_rowfit.moc"
