/*
 * Checks the small text pieces of the interface: the tone, size and tooltip of an age label, date
 * formats, chip sizes, font sizes and label colours. Clock and ViewTheme hold state that outlives
 * a single test, so init() fixes the time and the light appearance before each data row and
 * cleanup() resets them after it. Ages are counted from that fixed time, which keeps day counts
 * from shifting while a test runs.
 */
#include "app/AgeLabel.h"
#include "platform/Clock.h"
#include "ui/kit/AgeLabelView.h"
#include "ui/kit/Chip.h"
#include "ui/kit/DateText.h"
#include "ui/kit/ViewTheme.h"

#include "RenderCheck.h"

#include <QFontMetricsF>
#include <QtTest>

using Tone = AgeLabelView::Tone;

class LabelsTest : public QObject {
    Q_OBJECT
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

private slots:
    void init() {
        Clock::setNow([this] { return now; });
        ViewTheme::setAppearance(Appearance::light);
    }
    void cleanup() {
        // The installed function captures this, so it must be gone before the test object is.
        Clock::setNow({});
        ViewTheme::setAppearance(Appearance::light);
    }

    void ageTone_data() {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<qint64>("idleDays");
        QTest::addColumn<Tone>("tone");
        // The rows fit two limits: review from the idle age on, red from the larger of 365 days
        // and twice the idle age. For 180 that is 365, since 360 is less; for 300 it is 600.
        QTest::newRow("179 of 180") << 179LL << 180LL << Tone::secondary;
        QTest::newRow("180 of 180") << 180LL << 180LL << Tone::review;
        QTest::newRow("364 of 180") << 364LL << 180LL << Tone::review;
        QTest::newRow("365 of 180") << 365LL << 180LL << Tone::red;
        QTest::newRow("599 of 300") << 599LL << 300LL << Tone::review;
        QTest::newRow("600 of 300") << 600LL << 300LL << Tone::red;
        QTest::newRow("601 of 300") << 601LL << 300LL << Tone::red;
        QTest::newRow("364 of 0") << 364LL << 0LL << Tone::review;
        QTest::newRow("365 of 0") << 365LL << 0LL << Tone::red;
        // Twice this idle age does not fit in a qint64. A product wrapped to -2 would lose to 365
        // and turn 1000 days red.
        QTest::newRow("1000 of the largest idle age")
            << 1000LL << std::numeric_limits<qint64>::max() << Tone::secondary;
        QTest::newRow("future date") << -2LL << 180LL << Tone::secondary;
    }
    void ageTone() {
        QFETCH(qint64, days);
        QFETCH(qint64, idleDays);
        QFETCH(Tone, tone);
        QCOMPARE(AgeLabelView::tone(days, idleDays), tone);
        // Runs the same row from a date: days() must recover the count against the fixed clock,
        // also the -2 of a date two days ahead.
        QCOMPARE(AgeLabelView::tone(AgeLabelView::days(now.addDays(-days)), idleDays), tone);
    }

    void ageView() {
        const QDateTime date = now.addDays(-400);
        AgeLabelView view(date, 180, true);
        QVERIFY(view.sizeHint().width() > 40);
        QVERIFY(RenderCheck::inkedPixels(view.grab().toImage()) > 30);
        QCOMPARE(view.toolTip(),
                 QStringLiteral("Last created, modified or used: ") +
                     DateText::format(date, DateText::Style::long_, DateText::Style::shortened));
        // Without a date the size is a default QSizeF, which is invalid (-1 by -1) and not 0 by 0.
        QCOMPARE(AgeLabelView::sizeFor(std::nullopt, false), QSizeF());
        QVERIFY(AgeLabelView::sizeFor(date, true).width() > AgeLabelView::sizeFor(date, false).width());
    }

    void dateStyles_data() {
        QTest::addColumn<DateText::Style>("date");
        QTest::addColumn<DateText::Style>("time");
        QTest::addColumn<QString>("text");
        using S = DateText::Style;
        // The character before PM is U+202F, a narrow no-break space; an ordinary space would not
        // compare equal.
        QTest::newRow("long date, short time") << S::long_ << S::shortened << "March 5, 2024 at 2:07\u202FPM";
        QTest::newRow("abbreviated date") << S::abbreviated << S::none << "Mar 5, 2024";
        QTest::newRow("nothing") << S::none << S::none << "";
    }
    void dateStyles() {
        QFETCH(DateText::Style, date);
        QFETCH(DateText::Style, time);
        QFETCH(QString, text);
        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7), Qt::LocalTime);
        QCOMPARE(DateText::format(moment, date, time), text);
        // A skeleton names the fields wanted, not their order: day comes first in it, month first
        // in the text.
        QCOMPARE(DateText::withSkeleton(moment, QStringLiteral("dMMMy")), QStringLiteral("Mar 5, 2024"));
    }

    void chipSizes() {
        const QSizeF big = Chip::sizeFor(QStringLiteral("Manual step"), false);
        const QSizeF small = Chip::sizeFor(QStringLiteral("Manual step"), true);
        const QFontMetricsF metrics(ViewTheme::font(11, QFont::Medium));
        // Around the text the full-size chip adds 14 in width and 4 in height, in total.
        QCOMPARE(big.width(), metrics.horizontalAdvance(QStringLiteral("Manual step")) + 14);
        QCOMPARE(big.height(), metrics.height() + 4);
        QVERIFY(small.width() < big.width() && small.height() < big.height());
    }

    // Interface points are logical pixels.
    void pointsAreLogicalPixels_data() {
        QTest::addColumn<qreal>("points");
        QTest::newRow("13") << 13.0;
        QTest::newRow("10.5") << 10.5;
    }
    void pointsAreLogicalPixels() {
        QFETCH(qreal, points);
        QFont font = ViewTheme::font(points);
        // Pixel sizes are whole numbers here, so 10.5 is expected as 11.
        QCOMPARE(QFontInfo(font).pixelSize(), qRound(points));
    }

    void labelColoursFollowTheAppearance_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("secondary");
        QTest::newRow("light") << Appearance::light << QColor::fromRgbF(0, 0, 0, 0.85f)
                               << QColor::fromRgbF(0, 0, 0, 0.5f);
        QTest::newRow("dark") << Appearance::dark << QColor::fromRgbF(1, 1, 1, 0.85f)
                              << QColor::fromRgbF(1, 1, 1, 0.55f);
    }
    void labelColoursFollowTheAppearance() {
        QFETCH(Appearance, appearance);
        QFETCH(QColor, primary);
        QFETCH(QColor, secondary);
        ViewTheme::setAppearance(appearance);
        QCOMPARE(ViewTheme::primaryLabel(), primary);
        QCOMPARE(ViewTheme::secondaryLabel(), secondary);
        QVERIFY(ViewTheme::tertiaryLabel().alphaF() < secondary.alphaF());
        QCOMPARE(ViewTheme::palette().color(QPalette::Window), ViewTheme::color(Theme::card()));
    }
};

QTEST_MAIN(LabelsTest)
#include "tst_labels.moc"
