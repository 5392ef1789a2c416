#include "ui/sheets/AppSuggestionSheet.h"

AppSuggestionSheet::AppSuggestionSheet(AppModel* model, QWidget* parent)
    : QWidget(parent), model(model) {
}
