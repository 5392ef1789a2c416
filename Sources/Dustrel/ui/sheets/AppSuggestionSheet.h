#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The sheet that sends a request for support of a new application.
class AppSuggestionSheet : public QWidget {
    Q_OBJECT
public:
    explicit AppSuggestionSheet(AppModel* model, QWidget* parent = nullptr);

private:
    AppModel* model;
};
