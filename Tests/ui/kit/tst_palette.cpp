/*
 * Checks in a real, shown menu that the palette from ViewTheme greys a disabled entry. The test
 * sets the appearance first, since palette() follows it, gives the palette to the application,
 * then grabs the menu and compares ink() for two entries that differ only in being enabled.
 */
#include "ui/kit/ViewTheme.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

// The widgets' palette in each appearance.
class PaletteTest : public QObject {
    Q_OBJECT

    // How far the entry's text stands out from the menu behind it: the largest
    // difference of a colour channel from the entry's background.
    static int ink(const QImage& picture, const QRect& entry) {
        // In RGB32 pixel() gives opaque colours, so channels can be subtracted directly.
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        // Two pixels in from the right edge at mid-height: this works as long as neither text nor
        // a submenu arrow reaches there.
        const QRgb background = image.pixel(entry.right() - 2, entry.center().y());
        int strongest = 0;
        for (int y = entry.top(); y <= entry.bottom(); ++y)
            for (int x = entry.left(); x <= entry.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                strongest = std::max({strongest, std::abs(qRed(p) - qRed(background)),
                                      std::abs(qGreen(p) - qGreen(background)),
                                      std::abs(qBlue(p) - qBlue(background))});
            }
        return strongest;
    }

private slots:
    void cleanup() {
        ViewTheme::setAppearance(Appearance::light);
        // The palette belongs to the application and would otherwise carry over into the next row.
        QApplication::setPalette(QPalette());
    }

    // A disabled menu entry is drawn greyed, well short of an enabled one.
    void disabledMenuEntriesAreGreyed_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::light;
        QTest::newRow("dark") << Appearance::dark;
    }
    void disabledMenuEntriesAreGreyed() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        QApplication::setPalette(ViewTheme::palette());
        QMenu menu;
        QAction* enabled = menu.addAction(QStringLiteral("Move to Trash"));
        QAction* disabled = menu.addAction(QStringLiteral("Move to Trash"));
        disabled->setEnabled(false);
        // popup() returns at once, where exec() would block until the menu closes.
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage picture = menu.grab().toImage();
        const int strong = ink(picture, menu.actionGeometry(enabled));
        const int weak = ink(picture, menu.actionGeometry(disabled));
        QVERIFY2(strong > 120, qPrintable(QString::number(strong)));
        // With 200 for the enabled entry the disabled one may reach 99 at most.
        QVERIFY2(weak < strong / 2, qPrintable(QStringLiteral("%1 against %2").arg(weak).arg(strong)));
    }
};

QTEST_MAIN(PaletteTest)
#include "tst_palette.moc"
