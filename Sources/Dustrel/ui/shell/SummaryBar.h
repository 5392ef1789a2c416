#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The summary card: four figures and the disk bar.
class SummaryBar : public QWidget {
    Q_OBJECT
public:
    explicit SummaryBar(AppModel* model, QWidget* parent = nullptr);

private:
    AppModel* model;
};
