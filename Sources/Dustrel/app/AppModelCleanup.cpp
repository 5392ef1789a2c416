#include "app/AppModel.h"

void AppModel::beginCleanup(const QList<CleanupItem>&) {}
void AppModel::runCleanup() {}
void AppModel::applyCleaned(const CleanupItem&) {}
