/*
 * Works the settings view and the About panel through their widgets, then reads back their texts,
 * sizes and rendered pixels. Each test gets a new temporary folder, service state and AppModel
 * built on both, and makes its own view or panel. A test changes the model directly or through the
 * shared service state, then looks at what the view shows.
 */
#include "RenderCheck.h"
#include "ShellFixture.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/AboutPanel.h"
#include "ui/window/SettingsView.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The settings window and the About panel.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idlePicker();
    void catalogueCheck();
    void fullDiskAccessRow();
    void buttonsPadTheirText_data();
    void buttonsPadTheirText();
    void rendersInBothAppearances_data();
    void rendersInBothAppearances();
    void aboutPanelCredits();

private:
    // Declared before the model so that it is destroyed after it: members go in reverse order.
    std::unique_ptr<QTemporaryDir> dir;
    // Shared with the services given to the model, so a test can still change their answers once
    // the model is built.
    std::shared_ptr<ShellFixture::Services> state;
    std::unique_ptr<AppModel> model;
};

void TestSettings::init() {
    dir = std::make_unique<QTemporaryDir>();
    state = std::make_shared<ShellFixture::Services>();
    model = std::make_unique<AppModel>(ShellFixture::services(*dir, state));
}

void TestSettings::cleanup() {
    // The appearance outlives a test, so the dark row would otherwise carry over into the next
    // one.
    ViewTheme::setAppearance(Appearance::light);
    // The model goes first, because the next init() replaces the folder and deletes the old one.
    model.reset();
}

void TestSettings::idlePicker() {
    SettingsView view(model.get());
    QComboBox* picker = view.idlePicker();
    QStringList labels;
    QList<qint64> days;
    for (int i = 0; i < picker->count(); ++i) {
        labels << picker->itemText(i);
        days << picker->itemData(i).toLongLong();
    }
    QCOMPARE(labels, (QStringList{"1 month", "3 months", "6 months", "1 year", "2 years"}));
    QCOMPARE(days, (QList<qint64>{30, 90, 180, 365, 730}));
    QCOMPARE(picker->currentText(), QString("6 months")); // the default, 180

    picker->setCurrentIndex(3);
    // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test emits it
    // itself. Index 3 is "1 year", hence 365 days below.
    emit picker->activated(3);
    QCOMPARE(model->idleDays(), qint64(365));
    QCOMPARE(model->services().defaults.value("idleDays").toLongLong(), qint64(365));

    // The model changing elsewhere shows in the picker; a value off the list selects nothing.
    model->setIdleDays(30);
    QCOMPARE(picker->currentText(), QString("1 month"));
    model->setIdleDays(45);
    QCOMPARE(picker->currentIndex(), -1);
}

void TestSettings::catalogueCheck() {
    SettingsView view(model.get());
    QCOMPARE(view.versionText(), QString("42"));
    QCOMPARE(view.statusText(), QString());
    QVERIFY(view.checkButton()->isEnabled());
    QVERIFY(!view.checkButton()->autoDefault());

    view.checkButton()->click();
    // The check stays pending until the test finishes it below, so the busy state can be read
    // without a race.
    QVERIFY(model->checkingRules());
    QVERIFY(!view.checkButton()->isEnabled());
    QVERIFY(view.showsSpinner());
    state->pendingCheck->addResult(std::optional(RulesUpdater::Outcome{RulesUpdater::Outcome::current}));
    state->pendingCheck->finish();
    // The outcome may arrive through the event loop, which QTRY_VERIFY keeps running while it
    // waits.
    QTRY_VERIFY(!model->checkingRules());
    QVERIFY(view.checkButton()->isEnabled());
    QVERIFY(!view.showsSpinner());
    QCOMPARE(view.statusText(), QString("Your rules are up to date."));
}

void TestSettings::fullDiskAccessRow() {
    // Set before the view exists, so the first check covers the state at construction and the last
    // one a change while shown.
    model->setHasFullDiskAccess(true);
    SettingsView view(model.get());
    QVERIFY(view.showsGranted());
    // The row shows the model's flag; it never probes by itself.
    state->access = false;
    view.show();
    QVERIFY(view.showsGranted());
    model->setHasFullDiskAccess(false);
    QVERIFY(!view.showsGranted());
}

void TestSettings::buttonsPadTheirText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("check") << "Check for New Rules";
    QTest::newRow("open-settings") << "Open System Settings";
}

// A button is more than its text: there is room above and below it, inside the frame.
void TestSettings::buttonsPadTheirText() {
    QFETCH(QString, text);
    // Both rows run without access, where the Open System Settings button has to be visible too.
    model->setHasFullDiskAccess(false);
    SettingsView view(model.get());
    view.setWindowFlag(Qt::Window);
    view.adjustSize();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QPushButton* button = nullptr;
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == text) button = b;
    // The pointer is still null if no button carries the text.
    QVERIFY(button && button->isVisible());
    const int textHeight = button->fontMetrics().height();
    // At least 6 px above and below: a text 17 px high needs a button of 29 px or more.
    QVERIFY2(button->height() >= textHeight + 2 * 6,
             qPrintable(QString("%1 px for a text of %2 px").arg(button->height()).arg(textHeight)));
}

void TestSettings::rendersInBothAppearances_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestSettings::rendersInBothAppearances() {
    QFETCH(bool, dark);
    ViewTheme::setAppearance(dark ? Appearance::dark : Appearance::light);
    SettingsView view(model.get());
    view.adjustSize();
    QCOMPARE(view.width(), SettingsView::formWidth);
    QVERIFY(RenderCheck::inkedPixels(view.grab().toImage()) > 1'000);
}

void TestSettings::aboutPanelCredits() {
    AboutPanel panel;
    auto* credits = panel.findChild<QLabel*>("credits");
    QVERIFY(credits);
    QCOMPARE(credits->text(),
             QString("Find out why your computer is full: caches, build output, simulators, containers "
                     "and AI-agent leftovers."));
    QVERIFY(RenderCheck::inkedPixels(panel.grab().toImage()) > 1'000);
    // Its one button is the window's flat one, with no stock icon, and Return presses it.
    const QList<QPushButton*> buttons = panel.findChildren<QPushButton*>();
    // A failed comparison leaves the test here, so first() is never called on an empty list.
    QCOMPARE(buttons.size(), 1);
    QVERIFY(qobject_cast<StyledButton*>(buttons.first()));
    QVERIFY(buttons.first()->icon().isNull());
    QVERIFY(buttons.first()->isDefault());
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
