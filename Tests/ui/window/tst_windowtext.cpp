/*
 * Checks which screen WindowText picks, the texts it composes and the wording of RelativeDate,
 * without opening a window. Each `_data` slot fills the table for the slot of the same name, which
 * runs once per row. The current time is passed in as the fixed `now`, so the expected ages do not
 * depend on when the tests run.
 */
#include "ui/kit/RelativeDate.h"
#include "ui/window/WindowText.h"

#include <QtTest>

using WindowText::Screen;

namespace {
// A fixed instant in UTC, so that adding or taking away seconds crosses no daylight saving change.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

// What the window shows and says, from the model's state alone.
class TestWindowText : public QObject {
    Q_OBJECT
private slots:
    void screen_data() {
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<bool>("needsAccessPrompt");
        QTest::addColumn<int>("screen");
        // A result decides the screen even while the access prompt is still wanted; the prompt
        // counts only without a result.
        QTest::newRow("result-wins") << true << true << int(Screen::dashboard);
        QTest::newRow("result") << true << false << int(Screen::dashboard);
        QTest::newRow("asks-for-access") << false << true << int(Screen::access);
        QTest::newRow("scanning-or-about-to") << false << false << int(Screen::scanning);
    }
    void screen() {
        QFETCH(bool, hasResult);
        QFETCH(bool, needsAccessPrompt);
        QFETCH(int, screen);
        QCOMPARE(int(WindowText::screen(hasResult, needsAccessPrompt)), screen);
    }

    void subtitle_data() {
        QTest::addColumn<bool>("hasResult");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("isScanning");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("idle-before-first-scan") << false << 0.0 << false << true << "";
        // Access is missing in this row too, yet the text says nothing of it: the note about
        // limited access comes only with a result.
        QTest::newRow("first-scan") << false << 0.0 << true << false << "Scanning…";
        // Seconds are cut off, not rounded: 0.7 reads as 0s and the 59.99 of the next row as 59s,
        // where rounding would give 1s and 60s.
        QTest::newRow("seconds-cut-off")
            << true << 0.7 << false << true << "Scanned 5 minutes ago · 1.5 GB in 0s";
        QTest::newRow("just-under-a-minute")
            << true << 59.99 << false << true << "Scanned 5 minutes ago · 1.5 GB in 59s";
        QTest::newRow("limited-access")
            << true << 3.0 << false << false << "Scanned 5 minutes ago · 1.5 GB in 3s · limited access";
        // A rescan still describes the previous result.
        QTest::newRow("rescan") << true << 3.0 << true << true << "Scanned 5 minutes ago · 1.5 GB in 3s";
    }
    void subtitle() {
        QFETCH(bool, hasResult);
        QFETCH(double, duration);
        QFETCH(bool, isScanning);
        QFETCH(bool, access);
        QFETCH(QString, subtitle);
        // Stays empty in rows without a result, where the duration column goes unused.
        std::optional<ScanResult> result;
        if (hasResult) {
            result = ScanResult{};
            // 300 seconds back gives the "5 minutes ago" of the rows, and 1'500'000'000 bytes give
            // 1.5 GB, counted in powers of ten.
            result->date = now.addSecs(-300);
            result->scannedBytes = 1'500'000'000;
            result->duration = duration;
        }
        QCOMPARE(WindowText::subtitle(result, isScanning, access, now), subtitle);
    }

    void relativeDate_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << "now";
        QTest::newRow("seconds") << qint64(20) << "20 seconds ago";
        QTest::newRow("a-minute") << qint64(60) << "1 minute ago";
        // Only whole units count: 10'850 seconds are three hours and 50 seconds, and read as 3
        // hours.
        QTest::newRow("hours") << qint64(3 * 3600 + 50) << "3 hours ago";
        QTest::newRow("yesterday") << qint64(86'400 + 10) << "yesterday";
        QTest::newRow("days") << qint64(3 * 86'400) << "3 days ago";
        QTest::newRow("last-week") << qint64(8 * 86'400) << "last week";
        // 800 days are two years of 365 days and 70 days more, which are dropped.
        QTest::newRow("years") << qint64(800 * 86'400) << "2 years ago";
    }
    void relativeDate() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        QCOMPARE(RelativeDate::text(now.addSecs(-secondsAgo), now), text);
    }

    void relativeDateStaysFor_data() {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("stays");
        QTest::newRow("now") << qint64(0) << qint64(1000);
        // The value is the time left until the text changes: 300 ms into a second leaves 700 ms.
        QTest::newRow("within-a-second") << qint64(300) << qint64(700);
        QTest::newRow("last-second") << qint64(59'500) << qint64(500);
        QTest::newRow("a-minute") << qint64(60'000) << qint64(60'000);
        // One and a half minutes old: the text changes at 120'000 ms, so 30'000 are left.
        QTest::newRow("minutes") << qint64(90'000) << qint64(30'000);
        QTest::newRow("an-hour") << qint64(3'600'000) << qint64(3'600'000);
        // From an hour on the wait runs to the next full hour, even for days. Three days and ten
        // minutes leave 3'600'000 - 600'000 = 3'000'000 ms.
        QTest::newRow("days-hourly") << qint64(3 * 86'400'000LL + 600'000) << qint64(3'000'000);
        // A date in the future gets a plain second rather than a wait worked out from a negative
        // age.
        QTest::newRow("ahead-of-the-clock") << qint64(-5'000) << qint64(1000);
    }
    void relativeDateStaysFor() {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, stays);
        const QDateTime date = now.addMSecs(-elapsed);
        QCOMPARE(WindowText::relativeDateStaysFor(date, now), stays);
        // The text reads the same until then, and differently from then on
        // (a date ahead of the clock and whole days only get checked again).
        if (elapsed < 0 || elapsed >= 3'600'000) return;
        // Tests both sides of the boundary. For an age of 59'500 ms the wait is 500: 499 ms later
        // the age is 59'999 and the text must be unchanged, one more millisecond makes it a full
        // minute and the text must differ.
        QCOMPARE(RelativeDate::text(date, now.addMSecs(stays - 1)), RelativeDate::text(date, now));
        QVERIFY(RelativeDate::text(date, now.addMSecs(stays)) != RelativeDate::text(date, now));
    }

    void counters() {
        ScanProgress progress;
        progress.files = 12345;
        progress.bytes = 2'300'000;
        // The file count is formatted with the same default locale as the expected text, so the
        // grouping sign may vary between machines.
        QCOMPARE(WindowText::rescanCounters(progress), QLocale().toString(12345) + " files · 2.3 MB");
        QVERIFY(WindowText::rescanTooltip().startsWith("Scan again ("));
        // U+2318 is the Command key sign of Mac keyboards, which must not turn up in this tooltip.
        QVERIFY(!WindowText::rescanTooltip().contains(QChar(0x2318)));
    }
};

QTEST_MAIN(TestWindowText)
#include "tst_windowtext.moc"
