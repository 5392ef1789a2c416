// Prints the scanner's exact size of the home folder ($HOME), in bytes, for the benchmark's
// correctness check: the --dump report rounds its figures.
#include "model/Models.h"
#include "model/PathUtil.h"
#include "scanner/DiskScanner.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DiskScanner scanner(PathUtil::home(), true, Rules::current());
    scanner.run([](const ScanProgress&) {});
    std::printf("%lld\n", static_cast<long long>(scanner.homeSize));
    return 0;
}
