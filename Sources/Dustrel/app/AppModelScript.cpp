#include "app/AppModel.h"

QStringList AppModel::commandLines(const CleanupItem&) {
    return {};
}
QString AppModel::script() const {
    return {};
}
void AppModel::copyScript() {}
void AppModel::saveScript() {}
