#include "app/AppModel.h"

bool AppModel::needsAccessPrompt() const {
    return false;
}
void AppModel::start() {}
void AppModel::scan() {}
void AppModel::monitorRules() {}
void AppModel::stopMonitor() {}
void AppModel::checkRules(bool) {}
void AppModel::finish(const ScanResult&) {}
