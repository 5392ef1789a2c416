/*
 * Checks the border of the toolbar's filter field by reading pixels from an off-screen image. One
 * test asks for enough contrast with the card in light and dark; the other compares the field in
 * light with an ordinary line edit of the same size. The appearance is shared state, so it is set
 * before the palette is read and put back to light after each test.
 */
#include "ui/detail/DetailToolbar.h"
#include "ui/kit/Contrast.h"
#include "ui/kit/ViewTheme.h"

#include <QLineEdit>
#include <QtTest>

Q_DECLARE_METATYPE(Appearance)

// The detail toolbar's filter field on the sheet's card, in both appearances.
class TestFilterField : public QObject {
    Q_OBJECT

    // The field as the sheet shows it, drawn off-screen on the card.
    static QImage drawnField(QLineEdit* field) {
        QImage image(field->size(), QImage::Format_ARGB32);
        // The card colour goes in first: rendering without the window background leaves uncovered
        // pixels as they are, so the card shows through.
        image.fill(ViewTheme::color(Theme::card()));
        field->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The middle of the field's left edge, where the border runs.
    static QColor leftEdge(const QImage& image) { return image.pixelColor(0, image.height() / 2); }

private slots:
    void cleanup() { ViewTheme::setAppearance(Appearance::light); }

    void borderStandsOutOnTheCard_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::light;
        QTest::newRow("dark") << Appearance::dark;
    }
    void borderStandsOutOnTheCard() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        DetailToolbar toolbar;
        toolbar.setPalette(ViewTheme::palette());
        toolbar.setFilterShown(true);
        toolbar.resize(600, 40);
        QLineEdit* field = toolbar.filterField();
        // The toolbar is never shown, so the field gets its size by hand.
        field->resize(150, field->sizeHint().height());
        const QColor edge = leftEdge(drawnField(field));
        const QColor card = ViewTheme::color(Theme::card());
        QVERIFY2(Contrast::ratio(edge, card) >= 2.0, qPrintable(QStringLiteral("border %1 on card %2: %3")
                                                                    .arg(edge.name(), card.name())
                                                                    .arg(Contrast::ratio(edge, card))));
    }

    // In light the border is where the style would draw it and nearly its colour.
    void lightBorderKeepsTheStylesLook() {
        ViewTheme::setAppearance(Appearance::light);
        DetailToolbar toolbar;
        toolbar.setPalette(ViewTheme::palette());
        toolbar.setFilterShown(true);
        QLineEdit* field = toolbar.filterField();
        // Declared after its parent, the toolbar, so it is destroyed first and leaves the parent's
        // child list. In the other order the toolbar would delete a stack object.
        QLineEdit plain(&toolbar);
        // With the same font and placeholder the text pixels cancel out, which leaves the border
        // as the difference.
        plain.setFont(field->font());
        plain.setPlaceholderText(field->placeholderText());
        for (QLineEdit* each : {field, &plain})
            each->resize(150, field->sizeHint().height());
        const QImage ours = drawnField(field);
        const QImage style = drawnField(&plain);
        QCOMPARE(ours.size(), style.size());
        int changed = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QColor a = ours.pixelColor(x, y);
                const QColor b = style.pixelColor(x, y);
                // The largest difference over the three channels, each 0 to 255. For #c0c0c0
                // against #bcbcbc it is 4: allowed, but counted as changed.
                const int most = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                           std::abs(a.blue() - b.blue())});
                QVERIFY2(most <= 8, qPrintable(QStringLiteral("(%1, %2): %3 against the style's %4")
                                                   .arg(x)
                                                   .arg(y)
                                                   .arg(a.name(), b.name())));
                if (most > 0) ++changed;
            }
        // The limit is about a one-pixel frame: a field of 150 by 24 must differ in fewer than 348
        // pixels.
        QVERIFY(changed < ours.width() * 2 + ours.height() * 2);
    }
};

QTEST_MAIN(TestFilterField)
#include "tst_filterfield.moc"
