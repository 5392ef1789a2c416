#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The treemap of the model's current folder.
class TreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TreemapView(AppModel* model, QWidget* parent = nullptr);

private:
    AppModel* model;
};
