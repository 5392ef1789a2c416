/*
 * The model pointer is borrowed; the parent goes to QWidget.
 */
#include "ui/sheets/DockerOffline.h"

DockerOffline::DockerOffline(AppModel* model, const CleanupItem& item, QWidget* parent)
    : QWidget(parent), model(model) {
}
