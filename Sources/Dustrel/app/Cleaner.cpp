#include "app/Cleaner.h"

Shell::RunResult Cleaner::run(const CleanupItem&, const QStringList&) {
    return {false, QString()};
}
Shell::RunResult Cleaner::remove(const QString&) {
    return {false, QString()};
}
Shell::RunResult Cleaner::exec(const QString&, const QStringList&) {
    return {false, QString()};
}
