#include "ui/window/WindowedApp.h"

#include "app/AppModel.h"
#include "app/BackgroundTask.h"
#include "model/Localization.h"
#include "platform/DesktopAppearance.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/ViewTheme.h"
#include "ui/window/DialogAppearance.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WindowServices.h"

#include <QApplication>
#include <QPointer>
#include <QThreadPool>
#include <cstdio>
#include <cstdlib>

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
    const int code = QApplication::exec();

    // Views go before the model they read.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const auto& window : windows)
        delete window.data();
    // A scan, an analysis or a catalogue check still running is not waited for:
    // closing the window ends the program at once, and the model stays alive
    // until the process is gone, so no late result is written into a destroyed
    // one. A removal under way is let finish (the normal exit waits for it).
    const bool removing =
        model->deleting() || (model->session() && model->session()->phase == CleanupSession::Phase::running);
    if (!removing && BackgroundTask::pool().activeThreadCount() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    delete model;
    return code;
}
