/*
 * Stores the model pointer without owning it; QWidget receives the parent.
 */
#include "ui/sheets/DetailSheet.h"

DetailSheet::DetailSheet(AppModel* model, const CleanupItem& item, QWidget* parent)
    : QWidget(parent), model(model) {
}
