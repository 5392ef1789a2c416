#include "ui/shell/TreemapView.h"

TreemapView::TreemapView(AppModel* model, QWidget* parent)
    : QWidget(parent), model(model) {
}
