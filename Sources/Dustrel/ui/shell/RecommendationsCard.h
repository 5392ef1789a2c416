#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The recommendations card: sections of items, projects, footer and script menu.
class RecommendationsCard : public QWidget {
    Q_OBJECT
public:
    explicit RecommendationsCard(AppModel* model, QWidget* parent = nullptr);

private:
    AppModel* model;
};
