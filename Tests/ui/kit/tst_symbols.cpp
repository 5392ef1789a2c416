/*
 * Checks that symbol names lead to glyphs and that the glyphs leave ink in the asked colour. Names
 * come from three places: a list written out here, the symbols of the brand catalog, and
 * Symbols::names(), which is compared with the font file itself. Names are also painted onto a 24
 * by 24 image through drawn(), so one that is known but paints nothing fails as well.
 */
#include "model/Catalog.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ViewResources.h"

#include "RenderCheck.h"

#include <QFile>
#include <QRawFont>
#include <QtTest>

// Every symbol name the interface uses must resolve to a glyph of the shipped
// font; any other name draws nothing.
class SymbolsTest : public QObject {
    Q_OBJECT

    static QImage drawn(const QString& name) {
        return RenderCheck::painted(QSize(24, 24), [&](QPainter& p) {
            Symbols::paint(p, QRectF(0, 0, 24, 24), name, Qt::black, 16);
        });
    }

private slots:
    void interfaceNames_data() {
        QTest::addColumn<QString>("name");
        // Kept by hand: a name newly used in the interface is drawn by this test only once it is
        // added here. Brand symbols below need no such step.
        const char* names[] = {"arrow.clockwise",
                               "arrow.up.forward.app",
                               "checklist",
                               "checkmark",
                               "checkmark.circle",
                               "checkmark.circle.fill",
                               "chevron.right",
                               "circle",
                               "clock",
                               "clock.badge.exclamationmark",
                               "ellipsis",
                               "exclamationmark.circle.fill",
                               "exclamationmark.triangle",
                               "exclamationmark.triangle.fill",
                               "folder",
                               "hand.point.up.left.fill",
                               "info.circle",
                               "internaldrive.fill",
                               "line.3.horizontal.decrease",
                               "lock.circle.fill",
                               "lock.fill",
                               "lock.open.fill",
                               "person.crop.circle.badge.checkmark",
                               "play.fill",
                               "questionmark.folder",
                               "sparkles",
                               "trash",
                               "xmark.circle.fill"};
        for (const char* name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
        // Brands without a symbol are skipped. The prefix keeps a brand key from being mistaken
        // for a symbol name in the output.
        for (const QString& key : Brands::keys())
            if (const auto symbol = Brands::byKey().value(key).symbol)
                QTest::newRow(qPrintable(QStringLiteral("brand ") + key)) << *symbol;
    }
    void interfaceNames() {
        QFETCH(QString, name);
        QVERIFY(Symbols::known(name));
        QVERIFY(RenderCheck::inkedPixels(drawn(name)) > 20);
    }

    void everyGlyphIsInTheFont() {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        // load() runs before open(), which is the first step that needs the font resource to be
        // there.
        ViewResources::load();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 24);
        QVERIFY(font.isValid());
        // at(0) takes one UTF-16 unit, so each glyph string must be non-empty and lie in the Basic
        // Multilingual Plane; of a surrogate pair only the first half would be checked.
        for (const QString& name : Symbols::names())
            QVERIFY2(font.supportsCharacter(Symbols::glyph(name).at(0)), qPrintable(name));
    }

    void unknownNameDrawsNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("made up") << QStringLiteral("no.such.symbol");
        QTest::newRow("material name, not ours") << QStringLiteral("delete");
    }
    void unknownNameDrawsNothing() {
        QFETCH(QString, name);
        QVERIFY(!Symbols::known(name));
        // isNull() is stricter than isEmpty(): a null string is asked for, not merely one without
        // characters.
        QVERIFY(Symbols::glyph(name).isNull());
        QCOMPARE(RenderCheck::inkedPixels(drawn(name)), 0);
    }

    void drawnInThePenColour() {
        const QImage image = RenderCheck::painted(QSize(24, 24), [](QPainter& p) {
            Symbols::paint(p, QRectF(0, 0, 24, 24), QStringLiteral("play.fill"), QColor(0, 200, 0), 16);
        });
        // The filled triangle covers the centre of the image. Red must be exactly 0, while green
        // may stay somewhat below the 200 of the pen.
        const QRgb centre = image.pixel(12, 12);
        QCOMPARE(qRed(centre), 0);
        QVERIFY(qGreen(centre) > 150);
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
