#include "ShellFixture.h"
#include "app/BackgroundTask.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"
#include "ui/window/WindowedApp.h"

#include <QApplication>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <semaphore>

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
    QTemporaryDir dir;
    auto state = std::make_shared<ShellFixture::Services>();
    state->result = ShellFixture::sampleResult();
    AppServices services = ShellFixture::services(dir, state);
    // A stand-in removal that runs until the test lets it finish.
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto started = std::make_shared<std::atomic<int>>(0);
    services.clean = [release, started](const CleanupItem&, const QStringList&) {
        ++*started;
        release->acquire();
        return Shell::RunResult{true, QString()};
    };
    auto* model = new AppModel(services);
    auto* window = new MainWindow(model);
    model->setResult(state->result);
    // Shown, so that the running sheet is a window that refuses to close.
    window->show();
    model->beginCleanup(state->result.items);
    model->runCleanup();
    QTRY_COMPARE(started->load(), 1);
    QTRY_VERIFY(window->sheets()->cleanupHost() && window->sheets()->cleanupHost()->isVisible());

    QTimer::singleShot(0, window, [&] {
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
    // Only a failure waits this long: the request was lost.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    watchdog.start(30'000);
    const int code = QApplication::exec();
    watchdog.stop();

    // As the program does once its event loop has ended: the views, then the model.
    delete window;
    delete model;
    release->release();
    BackgroundTask::pool().waitForDone();
    QCOMPARE(code, 0);
    // The removal under way finished; none started after it.
    QCOMPARE(started->load(), 1);
}

QTEST_MAIN(TestEndDuringCleanup)
#include "tst_endduringcleanup.moc"
