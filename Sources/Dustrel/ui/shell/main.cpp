#include "model/Localization.h"
#include "ui/shell/cli/DustrelApp.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Text modes run before any window exists and need no display.
    QCoreApplication app(argc, argv);
    AppLocalization::installTranslator();
    if (auto code = DustrelApp::dispatch(QCoreApplication::arguments())) return *code;

    std::fputs("dustrel: this build has no window; use --dump or --check-rules [file]\n", stderr);
    return 0;
}
