#include "ui/window/WindowedApp.h"

#include "app/AppModel.h"
#include "app/BackgroundTask.h"
#include "model/Localization.h"
#include "platform/DesktopAppearance.h"
#include "platform/ProcessRunner.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/DialogAppearance.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WindowServices.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int quitRequests[2] = {-1, -1};

void requestQuit(int) {
    const char byte = 'q';
    [[maybe_unused]] const ssize_t written = ::write(quitRequests[1], &byte, 1);
}

// A request to end from outside (SIGTERM when the session ends, SIGHUP when
// the terminal goes, Ctrl+C) is taken as Quit, so the program ends its usual
// way: its children are ended, a removal under way finishes. A signal that
// was ignored when the program started (nohup) stays ignored.
void quitOnRequestsToEnd(AppModel* model) {
    if (::pipe2(quitRequests, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(quitRequests[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [model] {
        char drained[16];
        while (::read(quitRequests[0], drained, sizeof drained) > 0) {
        }
        WindowedApp::requestEnd(model);
    });
    struct sigaction action {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

} // namespace

bool WindowedApp::removing(const AppModel& model) {
    return model.deleting() || (model.session() && model.session()->phase == CleanupSession::Phase::running);
}

void WindowedApp::requestEnd(AppModel* model) {
    // exit(), not quit(): quit() first asks every window to close, and the
    // running cleanup's sheet refuses, which would drop the request.
    if (model && removing(*model))
        QCoreApplication::exit(0);
    else
        QApplication::closeAllWindows();
}

int WindowedApp::run() {
    QApplication::setApplicationDisplayName(translated(QStringLiteral("Dustrel")));
    QGuiApplication::setDesktopFileName(QStringLiteral("dev.dustrel.Dustrel"));
    QApplication::setWindowIcon(AppIcon::icon());
    QApplication::setLayoutDirection(AppLocalization::direction());
    // The last main window ends the program itself (see MainWindow::closeEvent).
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop's light or dark preference, read once: views resolve their
    // colours for it, and menus and dialogs take the matching palette.
    ViewTheme::setAppearance(DesktopAppearance::current());
    DialogAppearance::applyToApplication();

    AppServices services = AppServices::live();
    WindowServices::install(services);
    auto* model = new AppModel(services);
    (new MainWindow(model))->show();
    quitOnRequestsToEnd(model);
    const int code = QApplication::exec();

    // Views go before the model they read.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const auto& window : windows)
        delete window.data();
    // The inspectors' children (a git status blocked on a FIFO, a hook that
    // never returns) end with the window, and the tasks waiting on them return.
    ProcessRunner::endChildren();
    // A scan, an analysis or a catalogue check still running is not waited for:
    // closing the window ends the program at once, and the model stays alive
    // until the process is gone, so no late result is written into a destroyed
    // one. A removal under way is let finish (the normal exit waits for it).
    if (!removing(*model) && BackgroundTask::pool().activeThreadCount() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    delete model;
    return code;
}
