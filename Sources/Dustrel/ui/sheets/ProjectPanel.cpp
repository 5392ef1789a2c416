/*
 * Keeps a borrowed model pointer and passes QWidget its parent.
 */
#include "ui/sheets/ProjectPanel.h"

ProjectPanel::ProjectPanel(AppModel* model, const CleanupItem& item, QWidget* parent)
    : QWidget(parent), model(model) {
}
