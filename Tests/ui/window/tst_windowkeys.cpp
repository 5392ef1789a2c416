/*
 * Opens the settings window and the script preview, closes them with real key events, and checks
 * how the settings window grows and where it opens. Each test works on a fresh temporary
 * directory, service state and AppModel made by init, and cleanup closes the windows before the
 * model goes. The tests find the settings window by searching the application's top-level widgets
 * for a visible SettingsView, so one left open by an earlier test could be picked up by mistake.
 */
#include "ShellFixture.h"
#include "ui/dashboard/ScriptPreview.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SettingsView.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// The small windows as a person uses them: they close from the keyboard, the
// settings open over the main window and grow with their status line.
class TestWindowKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keysClose_data();
    void keysClose();
    void statusLineKeepsTheButton();
    void settingsOpenOverTheMainWindow();

private:
    std::unique_ptr<QTemporaryDir> dir;
    // Held by the test as well as handed to the services, so a test can finish a pending check by
    // hand and decide when the result arrives.
    std::shared_ptr<ShellFixture::Services> state;
    std::unique_ptr<AppModel> model;
};

void TestWindowKeys::init() {
    dir = std::make_unique<QTemporaryDir>();
    state = std::make_shared<ShellFixture::Services>();
    model = std::make_unique<AppModel>(ShellFixture::services(*dir, state));
}

void TestWindowKeys::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    // No event loop runs at this point, so deletions that closing has deferred are delivered by
    // hand. Such windows are then gone before the model they were given.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    model.reset();
}

void TestWindowKeys::keysClose_data() {
    QTest::addColumn<bool>("settings");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("settings, Escape") << true << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("settings, Ctrl+W") << true << int(Qt::Key_W) << int(Qt::ControlModifier);
    QTest::newRow("script preview, Escape") << false << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("script preview, Ctrl+W") << false << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestWindowKeys::keysClose() {
    QFETCH(bool, settings);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // A QPointer turns null when its widget is deleted, so the last check holds whether the key
    // press deletes the window or only hides it.
    QPointer<QWidget> window;
    if (settings) {
        MainWindow::showSettings(model.get());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsView*>(w) && w->isVisible()) window = w;
    } else {
        window = ScriptPreview::open(QStringLiteral("rm -rf \"$HOME/.cache/x\"\n"));
    }
    QVERIFY(window);
    // Key handling depends on focus, so the key is sent only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!window || !window->isVisible());
}

void TestWindowKeys::statusLineKeepsTheButton() {
    MainWindow::showSettings(model.get());
    SettingsView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SettingsView*>(w); s && s->isVisible()) view = s;
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Taken before the click, as the height to compare with once the status line has its text.
    const int before = view->height();
    view->checkButton()->click();
    // The click has to come first. The test then plays the rules check itself: it adds the
    // outcome, finishes the pending check and waits until the model no longer reports one.
    state->pendingCheck->addResult(std::optional(RulesUpdater::Outcome{RulesUpdater::Outcome::current}));
    state->pendingCheck->finish();
    QTRY_VERIFY(!model->checkingRules());
    QVERIFY(!view->statusText().isEmpty());
    QCoreApplication::processEvents();
    // Queued events and the layout are worked off first, so the sizes read below are the settled
    // ones.
    view->layout()->activate();
    QVERIFY2(view->height() > before, "the window grows by the status line");
    // A wrapped text needs more height in a narrower window, so the height needed is asked for at
    // the present width.
    QVERIFY(view->height() >= view->layout()->totalHeightForWidth(view->width()));
    const QPushButton* check = view->checkButton();
    QVERIFY2(
        check->height() >= check->sizeHint().height(),
        qPrintable(
            QStringLiteral("button %1 high, needs %2").arg(check->height()).arg(check->sizeHint().height())));
    QVERIFY(check->width() >= check->sizeHint().width());
}

void TestWindowKeys::settingsOpenOverTheMainWindow() {
    MainWindow main(model.get());
    main.move(40, 30);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    MainWindow::showSettings(model.get());
    QWidget* settings = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<SettingsView*>(w) && w->isVisible()) settings = w;
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // Compares the centres of the outer frames. The allowance is the sum of both distances: 2
    // across and 2 down passes, 3 and 2 does not.
    const QPoint offset = settings->frameGeometry().center() - main.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
