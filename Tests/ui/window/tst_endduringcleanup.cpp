#include "RunningCleanup.h"
#include "ui/window/WindowedApp.h"

#include <QtTest>

// Quit, or a signal to end, while a cleanup runs: the running cleanup's sheet
// may not be dismissed, yet the request is not lost. The event loop ends at
// once, and the program ends when the step under way has finished.
class TestEndDuringCleanup : public QObject {
    Q_OBJECT
private slots:
    void endsAfterTheStepUnderWay_data();
    void endsAfterTheStepUnderWay();
};

void TestEndDuringCleanup::endsAfterTheStepUnderWay_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("quit-command") << "command";
    QTest::newRow("ctrl-q-in-the-running-sheet") << "keys";
    QTest::newRow("signal-to-end") << "signal";
}

void TestEndDuringCleanup::endsAfterTheStepUnderWay() {
    QFETCH(QString, from);
    RunningCleanup cleanup;
    QVERIFY(cleanup.underWay());
    MainWindow* window = cleanup.window;
    AppModel* model = cleanup.model;
    const int code = cleanup.endAfter([&] {
        if (from == QLatin1String("command")) {
            window->action(AppMenus::Command::quit)->trigger();
        } else if (from == QLatin1String("keys")) {
            // The sheet has the keyboard while the cleanup runs.
            QWidget* sheet = window->sheets()->cleanupHost();
            sheet->activateWindow();
            QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
        } else {
            WindowedApp::requestEnd(model);
        }
    });
    QCOMPARE(code, 0);
    // The removal under way finished; none started after it.
    QCOMPARE(cleanup.removals(), 1);
}

QTEST_MAIN(TestEndDuringCleanup)
#include "tst_endduringcleanup.moc"
