/*
 * Holds the model pointer without ever deleting the model.
 */
#include "ui/shell/ExplorerCard.h"

ExplorerCard::ExplorerCard(AppModel* model, QWidget* parent)
    : QWidget(parent), model(model) {
}
