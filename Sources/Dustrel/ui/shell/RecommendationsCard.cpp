/*
 * A bare widget that borrows the model through a pointer.
 */
#include "ui/shell/RecommendationsCard.h"

RecommendationsCard::RecommendationsCard(AppModel* model, QWidget* parent)
    : QWidget(parent), model(model) {
}
