#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The explorer card: header, breadcrumb, treemap and legend.
class ExplorerCard : public QWidget {
    Q_OBJECT
public:
    explicit ExplorerCard(AppModel* model, QWidget* parent = nullptr);

private:
    AppModel* model;
};
