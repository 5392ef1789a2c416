#include "app/AppModel.h"

FolderNodePtr AppModel::currentNode() const {
    return {};
}
void AppModel::open(const FolderNodePtr&) {}
void AppModel::popTo(int) {}
QList<CleanupItem> AppModel::safeItems() const {
    return {};
}
QList<CleanupItem> AppModel::reviewItems() const {
    return {};
}
QList<CleanupItem> AppModel::otherReviewItems() const {
    return {};
}
QList<CleanupItem> AppModel::projectItems() const {
    return {};
}
QList<CleanupItem> AppModel::selectedItems() const {
    return {};
}
qint64 AppModel::selectedBytes() const {
    return 0;
}
void AppModel::toggle(const CleanupItem&) {}
void AppModel::selectIdleProjects(qint64) {}
void AppModel::selectSafe() {}
void AppModel::setHighlight(const QString&, const QList<CleanupItem>&, Color) {}
void AppModel::clearHighlight(const QString&) {}
