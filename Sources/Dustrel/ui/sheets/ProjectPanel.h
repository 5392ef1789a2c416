#pragma once

#include "app/AppModel.h"

#include <QWidget>

// The facts of a project item inside the detail sheet.
class ProjectPanel : public QWidget {
    Q_OBJECT
public:
    explicit ProjectPanel(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);

private:
    AppModel* model;
};
