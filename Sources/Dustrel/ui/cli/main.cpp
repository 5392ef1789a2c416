#include "model/Localization.h"
#include "model/PathUtil.h"
#include "ui/cli/CommandLineSignals.h"
#include "ui/cli/DustrelApp.h"
#include "ui/cli/RenderModes.h"
#include "ui/window/WindowedApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Numbers in printed reports carry a point whatever the user's locale; the
// application objects set the C library's locale from the environment.
void keepNumbersInCLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

void printError(const QString& message) {
    std::fputs(("dustrel: " + message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// Qt ends the process with a fatal message (and SIGABRT) when the window
// system's platform cannot start, such as a display that cannot be reached.
// While the application object is made, the window says so in one line and
// exits with 1 instead; the platform's own messages are let through only when
// it started.
class DisplayOpening {
public:
    DisplayOpening() { previous = qInstallMessageHandler(&DisplayOpening::handle); }
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;
    ~DisplayOpening() {
        qInstallMessageHandler(previous);
        for (const Held& held : std::exchange(heldBack, {})) {
            const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
            qt_message_output(held.type, context, held.message);
        }
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString message;
    };
    static inline QtMessageHandler previous = nullptr;
    static inline QList<Held> heldBack;

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtFatalMsg) {
            heldBack.append({type, QByteArray(context.category), message});
            return;
        }
        printError(failure(message) + QStringLiteral("; --dump and --check-rules work without one"));
        std::fflush(nullptr);
        std::_Exit(1);
    }

    // What kept the platform from starting, from Qt's fatal message and those before it.
    static QString failure(const QString& fatal) {
        // A platform that is not installed (QT_QPA_PLATFORM=wayland without Qt's
        // Wayland plugin) is named as Qt names it, with the ones there are.
        static const QRegularExpression notFound(
            QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
        static const QRegularExpression installed(
            QStringLiteral(R"(Available platform plugins are: ([^\n]*?)\.?\s*$)"));
        for (const Held& held : std::as_const(heldBack))
            if (const auto plugin = notFound.match(held.message); plugin.hasMatch()) {
                const QString there = installed.match(fatal).captured(1);
                return QStringLiteral("could not find the Qt platform plugin \"%1\"%2")
                    .arg(plugin.captured(1),
                         there.isEmpty() ? QString() : QStringLiteral(" (installed: %1)").arg(there));
            }
        const QString name = qEnvironmentVariableIsEmpty("DISPLAY") ? qEnvironmentVariable("WAYLAND_DISPLAY")
                                                                    : qEnvironmentVariable("DISPLAY");
        return QStringLiteral("cannot open the display %1")
            .arg(name.isEmpty() ? QStringLiteral("(none is set)") : name);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // The mode is chosen before any application object exists, so that the
    // text modes never touch the window system. Operands are file names and
    // keep their bytes (Qt's own argument list would mangle names that are not
    // UTF-8).
    const QStringList arguments = PathUtil::commandLine();
    const DustrelApp::Launch launch = DustrelApp::launch(arguments);
    if (const auto refusal = DustrelApp::refusal(launch)) {
        printError(*refusal);
        return 2;
    }
    if (launch.mode != DustrelApp::Mode::window) CommandLineSignals::endChildrenOnSignals();

    if (!DustrelApp::needsWindowSystem(launch.mode)) {
        QCoreApplication app(argc, argv);
        keepNumbersInCLocale();
        AppLocalization::installTranslator();
        return DustrelApp::dispatch(arguments).value_or(0);
    }

    if (launch.mode != DustrelApp::Mode::window) {
        // The pictures are drawn off screen: whatever display is set, reachable
        // or not, they need no other platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        printError(QStringLiteral("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                                  "set); --dump and --check-rules work without one"));
        return 1;
    }

    if (launch.mode != DustrelApp::Mode::window) RenderModes::keepStandardErrorOwn();
    auto opening = std::make_unique<DisplayOpening>();
    QApplication app(argc, argv);
    opening.reset();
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
