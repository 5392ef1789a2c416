#pragma once

// A main window whose cleanup is under way, for the ways the program is asked
// to end meanwhile: a stand-in removal runs until the test lets it finish, and
// the running cleanup's sheet, which refuses to close, is shown.

#include "ShellFixture.h"
#include "app/BackgroundTask.h"
#include "ui/window/MainWindow.h"
#include "ui/window/SheetPresenter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <semaphore>

class RunningCleanup {
public:
    RunningCleanup() {
        auto state = std::make_shared<ShellFixture::Services>();
        state->result = ShellFixture::sampleResult();
        AppServices services = ShellFixture::services(dir, state);
        services.clean = [release = release, started = started](const CleanupItem&, const QStringList&) {
            ++*started;
            release->acquire();
            return Shell::RunResult{true, QString()};
        };
        model = new AppModel(services);
        window = new MainWindow(model);
        model->setResult(state->result);
        window->show();
        model->beginCleanup(state->result.items);
        model->runCleanup();
    }

    RunningCleanup(const RunningCleanup&) = delete;
    RunningCleanup& operator=(const RunningCleanup&) = delete;
    // A test that stopped early lets the removal finish too.
    ~RunningCleanup() {
        if (window) end();
    }

    // True once the first removal runs and the running sheet is shown.
    bool underWay() {
        return QTest::qWaitFor([this] { return started->load() == 1; }) && QTest::qWaitFor([this] {
                   return window->sheets()->cleanupHost() && window->sheets()->cleanupHost()->isVisible();
               });
    }

    // Runs `ask` from the event loop and the loop until it ends, then ends as
    // the program does: the views, then the model, then the removal under way.
    // The loop's exit code; 99 when the request was lost (only a failure waits
    // that long).
    int endAfter(const std::function<void()>& ask) {
        QTimer::singleShot(0, window, ask);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        watchdog.start(30'000);
        const int code = QApplication::exec();
        watchdog.stop();
        end();
        return code;
    }

    void end() {
        delete window;
        delete model;
        window = nullptr;
        model = nullptr;
        release->release();
        BackgroundTask::pool().waitForDone();
    }

    // How many removals started.
    int removals() const { return started->load(); }

    QTemporaryDir dir;
    std::shared_ptr<std::binary_semaphore> release = std::make_shared<std::binary_semaphore>(0);
    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);
    AppModel* model = nullptr;
    MainWindow* window = nullptr;
};
