#include "ui/sheets/CleanupSheet.h"

CleanupSheet::CleanupSheet(AppModel* model, QWidget* parent)
    : QWidget(parent), model(model) {
}
