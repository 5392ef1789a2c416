#include "ui/shell/cli/DustrelApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));

    {
        // Text modes run before any window exists and need no display.
        QCoreApplication core(argc, argv);
        if (auto code = DustrelApp::dispatch(arguments)) return *code;
    }

    QApplication app(argc, argv);
    std::fputs("dustrel: the window is not part of this build; use --dump or --check-rules\n", stderr);
    return 0;
}
