#include "app/AppModel.h"

void AppModel::subtract(const QString&, qint64, bool) {}
bool AppModel::isProtected(const FolderNode&) {
    return true;
}
void AppModel::remove(const FolderNodePtr&, bool) {}
void AppModel::trashProject(const CleanupItem&) {}
