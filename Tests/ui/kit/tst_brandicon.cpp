/*
 * Checks how brand badges are drawn, partly by asking BrandIcon, Contrast and AgentBadge for their
 * decisions and partly by painting into small images and comparing pixels. The appearance set
 * through ViewTheme is shared by all tests in the process and affects the colours read afterwards.
 * Tests that need the dark one therefore set it before they draw, and cleanup() restores the light
 * one.
 */
#include "model/Catalog.h"
#include "ui/kit/AgentBadge.h"
#include "ui/kit/BrandIcon.h"
#include "ui/kit/Contrast.h"
#include "ui/kit/ViewTheme.h"

#include "RenderCheck.h"

#include <QtTest>

// Lets an Appearance travel through the columns of a data-driven test.
Q_DECLARE_METATYPE(Appearance)

class BrandIconTest : public QObject {
    Q_OBJECT

    static Brand brand(const QString& monogram, quint32 rgb, std::optional<QString> symbol = {},
                       QStringList bundleIDs = {}) {
        // Brand is filled by position: bundleIDs comes before symbol here, although the parameters
        // take them the other way round.
        return Brand{QStringLiteral("Tool"), monogram, Color{rgb}, bundleIDs, symbol};
    }
    // Paints at one fixed size, so that two results can be compared as whole images. The
    // appearance in force at the time of the call applies.
    static QImage drawn(const Brand& b) {
        return RenderCheck::painted(QSize(40, 40),
                                    [&](QPainter& p) { BrandIcon::paint(p, QRectF(0, 0, 40, 40), b); });
    }

    // A badge on the card of the current appearance.
    static QImage onCard(const Brand& b) {
        // The image starts with undefined pixels, so the fill is needed. It also gives a
        // translucent outline the card to blend with, which is how its contrast is measured.
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(ViewTheme::color(Theme::card()));
        QPainter p(&image);
        BrandIcon::paint(p, QRectF(0, 0, 40, 40), b);
        return image;
    }

private slots:
    // Qt Test calls this after every test function and every data row, even a failed one, so a
    // dark appearance can't leak into the next.
    void cleanup() { ViewTheme::setAppearance(Appearance::light); }

    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: 1.05 / 0.05 = 21
        // for white and black, in whichever order they are passed.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black, either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("equal colours") << QColor(0x3776AB) << QColor(0x3776AB) << 1.0;
        // 0x77 has a relative luminance of about 0.184, so 1.05 / 0.234 gives about 4.48.
        QTest::newRow("mid grey on white") << QColor(0x777777) << QColor(Qt::white) << 4.48;
    }
    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The tolerance allows for expected values rounded to two decimals.
        QVERIFY2(std::abs(Contrast::ratio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(Contrast::ratio(a, b))));
    }

    // Only a badge that nearly matches the dark card gets an outline, white at
    // low opacity; the light card has none.
    void outline_data() {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<QColor>("outline"); // invalid: none
        const QColor none;
        // An alpha of 77 out of 255 is about 30 percent opacity.
        const QColor light(255, 255, 255, 77);
        QTest::newRow("Gradle on dark") << 0x02303Au << Appearance::dark << light;
        QTest::newRow("near-black on dark") << 0x111111u << Appearance::dark << light;
        // Red and blue are brighter here than in the greys below, but the very low green keeps the
        // colour dark as a whole, so it still gets the outline.
        QTest::newRow("deep purple on dark") << 0x4A154Bu << Appearance::dark << light;
        // This row and the next lie one step apart and pin the limit between them. A change to the
        // dark card's colour or to the threshold is likely to show here first.
        QTest::newRow("grey just under the limit on dark") << 0x3C3C3Cu << Appearance::dark << light;
        QTest::newRow("grey just over the limit on dark") << 0x3D3D3Du << Appearance::dark << none;
        QTest::newRow("slate on dark") << 0x3C4B64u << Appearance::dark << none;
        QTest::newRow("blue on dark") << 0x2496EDu << Appearance::dark << none;
        QTest::newRow("white on dark") << 0xFFFFFFu << Appearance::dark << none;
        QTest::newRow("Gradle on light") << 0x02303Au << Appearance::light << none;
        QTest::newRow("near-white on light") << 0xF4F4F5u << Appearance::light << none;
        QTest::newRow("near-black on light") << 0x111111u << Appearance::light << none;
    }
    void outline() {
        QFETCH(quint32, rgb);
        QFETCH(Appearance, appearance);
        QFETCH(QColor, outline);
        const auto found = BrandIcon::outlineColor(Color{rgb}, appearance);
        // No outline turns into an invalid QColor, which equals the none of the rows.
        QCOMPARE(found.value_or(QColor()), outline);
    }

    // On the dark card the edge of a near-black badge stands out from the card.
    void darkBadgeEdgeOnTheDarkCard_data() {
        QTest::addColumn<Brand>("brand");
        QTest::newRow("Gradle") << Brands::gradle();
        QTest::newRow("near-black letters") << brand("Cu", 0x111111);
    }
    void darkBadgeEdgeOnTheDarkCard() {
        QFETCH(Brand, brand);
        // Has to come first, since both the card colour and the drawing below follow the current
        // appearance.
        ViewTheme::setAppearance(Appearance::dark);
        const QImage image = onCard(brand);
        const QColor card = ViewTheme::color(Theme::card());
        // Across the badge's left edge at half height (the badge spans 2.8 to 37.2).
        double strongest = 1;
        // Pixels 0 to 6 reach from the bare card past the edge at 2.8. Smoothing spreads a thin
        // line over neighbouring pixels, so the strongest contrast among them counts. The search
        // starts at 1, the ratio of two equal colours.
        for (int x = 0; x <= 6; ++x)
            strongest = std::max(strongest, Contrast::ratio(image.pixelColor(x, 20), card));
        QVERIFY2(strongest >= 1.8, qPrintable(QString::number(strongest)));
    }

    // A badge that stands out by its colour is drawn alike in both appearances.
    void otherBadgesUnchangedByAppearance_data() {
        QTest::addColumn<Brand>("brand");
        QTest::newRow("symbol on blue") << Brands::docker();
        QTest::newRow("letters on green") << brand("Co", 0x44A833);
    }
    // The light picture is the reference, and the dark one must match it in every pixel.
    void otherBadgesUnchangedByAppearance() {
        QFETCH(Brand, brand);
        ViewTheme::setAppearance(Appearance::light);
        const QImage light = drawn(brand);
        ViewTheme::setAppearance(Appearance::dark);
        QCOMPARE(drawn(brand), light);
    }

    // The form is stored as an int, so its column needs no enum type.
    void forms_data() {
        QTest::addColumn<Brand>("brand");
        QTest::addColumn<int>("form");
        const int emoji = int(BrandIcon::Form::emoji);
        const int badge = int(BrandIcon::Form::badge);
        QTest::newRow("emoji monogram") << Brands::huggingface() << emoji;
        QTest::newRow("text-presentation sign") << Brands::claude() << badge; // ✳ is text by default
        QTest::newRow("letters") << brand("Py", 0x3776AB) << badge;
        QTest::newRow("uninstalled application") << Brands::docker() << badge;
        // The emoji has to lead: behind a letter it leaves the monogram a normal badge.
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
        // The string holds three UTF-16 units but two visible characters, since the accent joins
        // the e. It must get the factor for two, 0.42, and not the 0.32 of "npm".
        QTest::newRow("three characters, one a combining pair") << "e\u0301x" << 0.42;
    }
    void monogramSize() {
        QFETCH(QString, monogram);
        QFETCH(qreal, factor);
        // For a side of 100 the factors become 42 and 32 points.
        QCOMPARE(BrandIcon::monogramPoints(monogram, 100), factor * 100);
    }

    void blackMonogramOnlyOnTheYellow_data() {
        QTest::addColumn<quint32>("rgb");
        QTest::addColumn<bool>("black");
        QTest::newRow("yellow") << 0xFFD21Eu << true;
        // The colour is matched exactly: a difference of one in the blue channel already switches
        // the monogram back from black.
        QTest::newRow("one step off") << 0xFFD21Fu << false;
        QTest::newRow("black") << 0x000000u << false;
    }
    void blackMonogramOnlyOnTheYellow() {
        QFETCH(quint32, rgb);
        QFETCH(bool, black);
        QCOMPARE(BrandIcon::monogramIsBlack(Color{rgb}), black);
        const QImage image = drawn(brand(QStringLiteral("Ab"), rgb));
        int dark = 0;
        // Counts opaque pixels that are nearly black. On a bright square such pixels can only come
        // from black letters.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && qGray(image.pixel(x, y)) < 40) ++dark;
        // A black square is dark by itself, so counting proves nothing there and that row checks
        // monogramIsBlack alone. The margin of 10 tolerates a few stray pixels.
        if (rgb != 0) QCOMPARE(dark > 10, black);
    }

    // An unknown symbol leaves the gradient square bare: the monogram is not
    // drawn instead.
    void unknownSymbolDrawsTheBareSquare() {
        const QImage withUnknown = drawn(brand(QStringLiteral("Ab"), 0x2496ED, QStringLiteral("no.such")));
        // An empty monogram without a symbol gives the plain square to compare with.
        const QImage bare = drawn(brand(QString(), 0x2496ED));
        const QImage withMonogram = drawn(brand(QStringLiteral("Ab"), 0x2496ED));
        QCOMPARE(withUnknown, bare);
        // Shows that the letters do leave a mark at this size; otherwise the comparison above
        // would hold even if the monogram had been drawn.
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
        // Gemini has no badge of its own here and shares the one of Antigravity.
        QTest::newRow("Gemini") << "Gemini"
                                << "Antigravity";
        // The names the shipped catalogue's markers give.
        QTest::newRow("Claude Code") << "Claude Code"
                                     << "Claude";
        QTest::newRow("Gemini CLI") << "Gemini CLI"
                                    << "Antigravity";
        // Names are matched with their case, so "claude" finds no brand. An empty brandName stands
        // for that.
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
        // Runs for names without a brand too, so an unknown agent such as "Aider" must still paint
        // something visible.
        QVERIFY(RenderCheck::inkedPixels(RenderCheck::painted(QSize(120, 24), [&](QPainter& p) {
                    AgentBadge::paint(p, QRectF(0, 0, 120, 24), name);
                })) > 50);
    }

    void agentDotTooltip() {
        QCOMPARE(AgentDot::tooltip(QStringLiteral("Codex")), QStringLiteral("Made with Codex"));
        // The widget sets its own tooltip, with the same wording for an agent that has no brand.
        QCOMPARE(AgentDot(QStringLiteral("Aider")).toolTip(), QStringLiteral("Made with Aider"));
    }
};

QTEST_MAIN(BrandIconTest)
#include "tst_brandicon.moc"
