#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The detail sheet of one item: its entries, advice, picking and cleanup.
class DetailSheet : public QWidget {
    Q_OBJECT
public:
    explicit DetailSheet(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);

private:
    AppModel* model;
};
