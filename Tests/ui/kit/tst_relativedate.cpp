#include "ui/kit/RelativeDate.h"

#include <QLocale>
#include <QtTest>
#include <unicode/ureldatefmt.h>

namespace {

// ICU's relative date with its own number formatting, for the same span.
QString icuText(const QByteArray& locale, double count, URelativeDateTimeUnit unit) {
    UErrorCode status = U_ZERO_ERROR;
    URelativeDateTimeFormatter* formatter =
        ureldatefmt_open(locale.constData(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, &status);
    UChar buffer[256];
    const int32_t length = ureldatefmt_format(formatter, count, unit, buffer, 256, &status);
    ureldatefmt_close(formatter);
    return U_SUCCESS(status) ? QString(reinterpret_cast<const QChar*>(buffer), length) : QString();
}

URelativeDateTimeUnit icuUnit(RelativeDate::Unit unit) {
    using U = RelativeDate::Unit;
    switch (unit) {
    case U::year: return UDAT_REL_UNIT_YEAR;
    case U::month: return UDAT_REL_UNIT_MONTH;
    case U::week: return UDAT_REL_UNIT_WEEK;
    case U::day: return UDAT_REL_UNIT_DAY;
    case U::hour: return UDAT_REL_UNIT_HOUR;
    case U::minute: return UDAT_REL_UNIT_MINUTE;
    case U::second: break;
    }
    return UDAT_REL_UNIT_SECOND;
}

} // namespace

// The relative date writes its counts with the interface locale: every text is
// the one ICU writes with its own number formatting, in languages with their
// own digits, plural forms, named days and writing direction.
class TestRelativeDate : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void sameTextAsIcu_data() {
        QTest::addColumn<QString>("locale");
        // Every locale the interface can be in.
        for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            if (l.language() != QLocale::C) QTest::newRow(qPrintable(l.name())) << l.name();
    }
    void sameTextAsIcu() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const QByteArray icuLocale = QLocale().name().toLatin1();
        const QDateTime now(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        // Seconds from now: the named forms, every unit, both directions, and
        // counts from one to four digits.
        const qint64 day = 86'400;
        for (const qint64 offset : {0LL, -1LL, -20LL, 45LL, -60LL, -180LL, 3'600LL * 5, -day - 10, day, -2 * day,
                                    3 * day, -8 * day, 15 * day, -40 * day, 200 * day, -400 * day, -800 * day,
                                    1'234 * 365 * day, -12'345LL * 365 * day}) {
            const RelativeDate::Span span = RelativeDate::span(now.addSecs(offset), now);
            const QString expected = icuText(icuLocale, double(span.count), icuUnit(span.unit));
            QVERIFY(!expected.isEmpty());
            QCOMPARE(RelativeDate::text(now.addSecs(offset), now), expected);
        }
    }
};

QTEST_MAIN(TestRelativeDate)
#include "tst_relativedate.moc"
