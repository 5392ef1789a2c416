#include "model/Catalog.h"
#include "ui/kit/AgentBadge.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/ViewTheme.h"

#include "RenderCheck.h"

#include <QtTest>

class BrandIconTest : public QObject {
    Q_OBJECT

    static Brand brand(const QString& monogram, quint32 rgb, std::optional<QString> symbol = {},
                       QStringList bundleIDs = {}) {
        return Brand{QStringLiteral("Tool"), monogram, Color{rgb}, bundleIDs, symbol};
    }
    static QImage drawn(const Brand& b) {
        return RenderCheck::painted(QSize(40, 40),
                                    [&](QPainter& p) { BrandIcon::paint(p, QRectF(0, 0, 40, 40), b); });
    }

private slots:
    void forms_data() {
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<int>("form");
        const int emoji = int(BrandIcon::Form::emoji);
        const int badge = int(BrandIcon::Form::badge);
        QTest::newRow("emoji monogram") << Brands::huggingface() << emoji;
        QTest::newRow("text-presentation sign") << Brands::claude() << badge; // ✳ is text by default
        QTest::newRow("letters") << brand("Py", 0x3776AB) << badge;
        QTest::newRow("uninstalled application") << Brands::docker() << badge;
        QTest::newRow("emoji after a letter") << brand("A🤗", 0x3776AB) << badge;
        QTest::newRow("empty monogram") << brand("", 0x3776AB) << badge;
    }
    void forms() {
        QFETCH(Brand, brand);
        QFETCH(int, form);
        QCOMPARE(int(BrandIcon::form(brand)), form);
    }

    void monogramSize_data() {
        QTest::addColumn<QString>("monogram");
        QTest::addColumn<qreal>("factor");
        QTest::newRow("one letter") << "N" << 0.42;
        QTest::newRow("two letters") << "Py" << 0.42;
        QTest::newRow("three letters") << "npm" << 0.32;
        QTest::newRow("three characters, one a combining pair") << "e\u0301x" << 0.42;
    }
    void monogramSize() {
        QFETCH(QString, monogram);
        QFETCH(qreal, factor);
        QCOMPARE(BrandIcon::monogramPoints(monogram, 100), factor * 100);
    }

    void blackMonogramOnlyOnTheYellow_data() {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<bool>("black");
        QTest::newRow("yellow") << 0xFFD21Eu << true;
        QTest::newRow("one step off") << 0xFFD21Fu << false;
        QTest::newRow("black") << 0x000000u << false;
    }
    void blackMonogramOnlyOnTheYellow() {
        QFETCH(quint32, rgb);
        QFETCH(bool, black);
        QCOMPARE(BrandIcon::monogramIsBlack(Color{rgb}), black);
        const QImage image = drawn(brand(QStringLiteral("Ab"), rgb));
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && qGray(image.pixel(x, y)) < 40) ++dark;
        if (rgb != 0) QCOMPARE(dark > 10, black);
    }

    // An unknown symbol leaves the gradient square bare: the monogram is not
    // drawn instead.
    void unknownSymbolDrawsTheBareSquare() {
        const QImage withUnknown = drawn(brand(QStringLiteral("Ab"), 0x2496ED, QStringLiteral("no.such")));
        const QImage bare = drawn(brand(QString(), 0x2496ED));
        const QImage withMonogram = drawn(brand(QStringLiteral("Ab"), 0x2496ED));
        QCOMPARE(withUnknown, bare);
        QVERIFY(withMonogram != bare);
        QVERIFY(drawn(Brands::docker()) != bare);
    }

    void agentBrands_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("brandName");
        QTest::newRow("Claude") << "Claude"
                                << "Claude";
        QTest::newRow("Codex") << "Codex"
                               << "Codex";
        QTest::newRow("Cursor") << "Cursor"
                                << "Cursor";
        QTest::newRow("Windsurf") << "Windsurf"
                                  << "Windsurf";
        QTest::newRow("Antigravity") << "Antigravity"
                                     << "Antigravity";
        QTest::newRow("Gemini") << "Gemini"
                                << "Antigravity";
        QTest::newRow("lower case") << "claude"
                                    << "";
        QTest::newRow("other agent") << "Aider"
                                     << "";
    }
    void agentBrands() {
        QFETCH(QString, name);
        QFETCH(QString, brandName);
        const auto found = AgentBadge::brand(name);
        QCOMPARE(found ? found->name : QString(), brandName);
        QVERIFY(RenderCheck::inkedPixels(RenderCheck::painted(QSize(120, 24), [&](QPainter& p) {
                    AgentBadge::paint(p, QRectF(0, 0, 120, 24), name);
                })) > 50);
    }

    void agentDotTooltip() {
        QCOMPARE(AgentDot::tooltip(QStringLiteral("Codex")), QStringLiteral("Made with Codex"));
        QCOMPARE(AgentDot(QStringLiteral("Aider")).toolTip(), QStringLiteral("Made with Aider"));
    }
};

QTEST_MAIN(BrandIconTest)
#include "tst_brandicon.moc"
