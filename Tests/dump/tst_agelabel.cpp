/*
 * Checks the wording of ages and idle times on both sides of the day counts where it changes, such
 * as 364 and 365. The clock is pinned to one instant before each row and the dates are built from
 * that same instant, so an age is exact however slowly the test runs.
 */
#include "app/AgeLabel.h"
#include "platform/Clock.h"

#include <QtTest>

class AgeLabelTest : public QObject {
    Q_OBJECT
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

private slots:
    void init() {
        Clock::setNow([this] { return now; });
    }
    // The callback set in init captures this object, so it is replaced after each row and cannot
    // outlive the object.
    void cleanup() { Clock::setNow({}); }

    void ages_data() {
        QTest::addColumn<double>("daysAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.9 days") << 0.9 << "today";
        QTest::newRow("future") << -3.0 << "today";
        QTest::newRow("one day") << 1.0 << "yesterday";
        QTest::newRow("29 days") << 29.0 << "29 days ago";
        QTest::newRow("30 days") << 30.0 << "1 month ago";
        QTest::newRow("59 days") << 59.0 << "1 month ago";
        QTest::newRow("60 days") << 60.0 << "2 months ago";
        // 364 / 30 is 12 in whole numbers, so the text reaches 12 months before years begin at 365
        // days.
        QTest::newRow("364 days") << 364.0 << "12 months ago";
        QTest::newRow("365 days") << 365.0 << "1 year ago";
        QTest::newRow("729 days") << 729.0 << "1 year ago";
        QTest::newRow("730 days") << 730.0 << "2 years ago";
    }
    void ages() {
        QFETCH(double, daysAgo);
        QFETCH(QString, text);
        // The 0.9 row goes back 77,760 seconds; the -3.0 row goes 259,200 seconds forward.
        QCOMPARE(AgeLabel::text(now.addSecs(qint64(-daysAgo * 86'400))), text);
    }

    void idleWording_data() {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("20") << 20LL << "for 0+ months";
        QTest::newRow("200") << 200LL << "for 6+ months";
        QTest::newRow("364") << 364LL << "for 12+ months";
        QTest::newRow("365") << 365LL << "for 1+ year";
        QTest::newRow("729") << 729LL << "for 1+ year";
        QTest::newRow("730") << 730LL << "for 2+ years";
    }
    void idleWording() {
        QFETCH(qint64, days);
        QFETCH(QString, text);
        QCOMPARE(IdleLabel::text(days), text);
    }
};

QTEST_GUILESS_MAIN(AgeLabelTest)
#include "tst_agelabel.moc"
