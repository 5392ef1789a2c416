#include "app/AppServices.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/DialogAppearance.h"
#include "ui/window/WindowServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

Q_DECLARE_METATYPE(Appearance)
Q_DECLARE_METATYPE(AlertSpec::Style)

// The alert and the save dialog that the window's services show, in the light
// and the dark appearance.
class TestDialogAppearance : public QObject {
    Q_OBJECT

    struct Seen {
        bool shown = false;
        QColor window;
        QColor labelText;
        bool native = true;
        bool stockIcon = false;
        QSize icon; // in points
    };

    // Runs `ask`, which opens a modal dialog, and notes how that dialog looks
    // before dismissing it.
    static Seen whileShown(const std::function<void()>& ask) {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            seen.shown = true;
            seen.window = dialog->palette().color(QPalette::Window);
            const auto labels = dialog->findChildren<QLabel*>();
            for (QLabel* label : labels)
                if (!label->text().isEmpty() && label->isVisible()) {
                    seen.labelText = label->palette().color(QPalette::WindowText);
                    break;
                }
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                seen.stockIcon = box->icon() != QMessageBox::NoIcon;
                seen.icon = box->iconPixmap().deviceIndependentSize().toSize();
            }
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                seen.native = !files->testOption(QFileDialog::DontUseNativeDialog);
            if (auto* dialogBox = qobject_cast<QDialog*>(dialog)) dialogBox->reject();
        });
        ask();
        return seen;
    }

private slots:
    void cleanup() {
        ViewTheme::setAppearance(Appearance::light);
        QApplication::setPalette(QPalette());
    }

    void fileDialogOptions_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::addColumn<bool>("native");
        QTest::newRow("light keeps the desktop's dialog") << Appearance::light << true;
        QTest::newRow("dark uses the program's own dialog") << Appearance::dark << false;
        QTest::newRow("other appearance counts as light") << Appearance::other << true;
    }
    void fileDialogOptions() {
        QFETCH(Appearance, appearance);
        QFETCH(bool, native);
        QCOMPARE(DialogAppearance::fileDialogOptions(appearance).testFlag(QFileDialog::DontUseNativeDialog),
                 !native);
    }

    void appearances_data() {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::light;
        QTest::newRow("dark") << Appearance::dark;
    }

    // The alert takes the appearance's palette itself: a palette the platform
    // gives the application does not decide its colours.
    void alertTakesTheAppearance_data() { appearances_data(); }
    void alertTakesTheAppearance() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        QApplication::setPalette(QPalette(QColor(0xEF, 0xEF, 0xEF))); // a light platform palette
        AppServices services;
        WindowServices::install(services);
        AlertSpec question;
        question.style = AlertSpec::Style::warning;
        question.message = QStringLiteral("Move “site” to the Trash?");
        question.buttons = {QStringLiteral("Move to Trash"), QStringLiteral("Cancel")};
        int answer = 0;
        const Seen seen = whileShown([&] { answer = services.alert(question); });
        QVERIFY(seen.shown);
        QCOMPARE(answer, -1); // dismissed without a button
        QCOMPARE(seen.window, ViewTheme::color(Theme::card()));
        QCOMPARE(seen.labelText, ViewTheme::primaryLabel());
    }

    // Tooltips take the appearance too, whatever palette the platform gave them.
    void tooltipsTakeTheAppearance_data() { appearances_data(); }
    void tooltipsTakeTheAppearance() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        QToolTip::setPalette(QPalette(QColor(0xFF, 0xFF, 0xDC))); // a light platform tooltip
        DialogAppearance::applyToApplication();
        QWidget owner;
        owner.resize(100, 40);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), QStringLiteral("Made with Claude Code"),
                           &owner);
        const auto shownTip = []() -> QWidget* {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible()) return w;
            return nullptr;
        };
        QTRY_VERIFY(shownTip());
        QWidget* tip = shownTip();
        QCOMPARE(tip->palette().color(QPalette::ToolTipBase), ViewTheme::color(Theme::card()));
        QCOMPARE(tip->palette().color(QPalette::ToolTipText), ViewTheme::primaryLabel());
        QToolTip::hideText();
    }

    // Every kind of alert shows the window's own flat picture, never the
    // style's stock icons.
    void alertIcons_data() {
        QTest::addColumn<AlertSpec::Style>("style");
        QTest::newRow("informational") << AlertSpec::Style::informational;
        QTest::newRow("warning") << AlertSpec::Style::warning;
        QTest::newRow("critical") << AlertSpec::Style::critical;
    }
    void alertIcons() {
        QFETCH(AlertSpec::Style, style);
        AppServices services;
        WindowServices::install(services);
        AlertSpec alert;
        alert.style = style;
        alert.message = QStringLiteral("Couldn't delete “site”");
        const Seen seen = whileShown([&] { services.alert(alert); });
        QVERIFY(seen.shown);
        QVERIFY(!seen.stockIcon);
        QCOMPARE(seen.icon, QSize(DialogAppearance::alertIconSide, DialogAppearance::alertIconSide));
        const QImage light = DialogAppearance::alertIcon(style, 1).toImage();
        // The kinds differ from each other, so a warning reads as one.
        if (style != AlertSpec::Style::informational)
            QVERIFY(light != DialogAppearance::alertIcon(AlertSpec::Style::informational, 1).toImage());
    }

    // With the program's palette in place, the save dialog is drawn in it; in
    // the dark appearance it is never the desktop's own dialog, which would
    // follow the toolkit's theme instead.
    void saveDialogTakesTheAppearance_data() { appearances_data(); }
    void saveDialogTakesTheAppearance() {
        QFETCH(Appearance, appearance);
        ViewTheme::setAppearance(appearance);
        QApplication::setPalette(ViewTheme::palette());
        AppServices services;
        WindowServices::install(services);
        std::optional<QString> path = QStringLiteral("unchanged");
        const Seen seen = whileShown([&] { path = services.askSavePath(QStringLiteral("cleanup.sh")); });
        QVERIFY(seen.shown);
        QCOMPARE(path, std::nullopt);
        QCOMPARE(seen.native, appearance != Appearance::dark);
        QCOMPARE(seen.window, ViewTheme::color(Theme::card()));
    }
};

QTEST_MAIN(TestDialogAppearance)
#include "tst_dialogappearance.moc"
