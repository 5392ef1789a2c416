#include "app/CleanupSession.h"

QList<CleanupTask> CleanupSession::runnable() const {
    return {};
}
qint64 CleanupSession::total() const {
    return 0;
}
qint64 CleanupSession::cleaned() const {
    return 0;
}
bool CleanupSession::needsRescan() const {
    return false;
}
