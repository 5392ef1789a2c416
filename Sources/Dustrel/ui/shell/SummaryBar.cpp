/*
 * A bare widget that refers to the model, not owning it.
 */
#include "ui/shell/SummaryBar.h"

SummaryBar::SummaryBar(AppModel* model, QWidget* parent)
    : QWidget(parent), model(model) {
}
