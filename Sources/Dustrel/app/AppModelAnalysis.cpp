#include "app/AppModel.h"

OptItem AppModel::detailItem() const {
    return std::nullopt;
}
std::optional<int> AppModel::index(const QString&) const {
    return std::nullopt;
}
void AppModel::analyzeInBackground() {}
void AppModel::inspect(const CleanupItem&, bool) {}
void AppModel::inspectNow(const CleanupItem&, std::function<void()>) {}
void AppModel::startDocker(const CleanupItem&) {}
QList<CleanupEntry> AppModel::idleEntries(const CleanupItem&) const {
    return {};
}
qint64 AppModel::idleBytes(const CleanupItem&) const {
    return 0;
}
