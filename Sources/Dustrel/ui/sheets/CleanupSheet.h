#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The sheet of a cleanup session: what will go, the run, and what it freed.
class CleanupSheet : public QWidget {
    Q_OBJECT
public:
    explicit CleanupSheet(AppModel* model, QWidget* parent = nullptr);

private:
    AppModel* model;
};
