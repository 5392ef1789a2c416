#include "model/Localization.h"
#include "ui/cli/RenderModes.h"
#include "ui/window/WindowedApp.h"
#include "ui/cli/DustrelApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <clocale>
#include <cstdio>

namespace {

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Numbers in printed reports carry a point whatever the user's locale; the
// application objects set the C library's locale from the environment.
void keepNumbersInCLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

int main(int argc, char* argv[]) {
    // The mode is chosen before any application object exists, so that the
    // text modes never touch the window system.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const DustrelApp::Launch launch = DustrelApp::launch(arguments);

    if (!DustrelApp::needsWindowSystem(launch.mode)) {
        QCoreApplication app(argc, argv);
        keepNumbersInCLocale();
        AppLocalization::installTranslator();
        return DustrelApp::dispatch(arguments).value_or(0);
    }

    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (launch.mode != DustrelApp::Mode::window && !hasDisplay() && !platformChosen) {
        // The pictures are drawn off screen; without a display they need no other platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (launch.mode == DustrelApp::Mode::window && !hasDisplay() && !platformChosen) {
        std::fputs("dustrel: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "--dump and --check-rules work without one\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    keepNumbersInCLocale();
    AppLocalization::installTranslator();

    const QString operand = launch.operand.value_or(QString());
    switch (launch.mode) {
    case DustrelApp::Mode::diskLegend:
        return RenderModes::snapshotDiskLegend(operand);
    case DustrelApp::Mode::exportIcons:
        return RenderModes::exportIcons(operand);
    case DustrelApp::Mode::snapshot:
        return RenderModes::snapshot(operand, arguments);
    default:
        return WindowedApp::run();
    }
}
