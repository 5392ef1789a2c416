#pragma once

#include "app/AppModel.h"

#include <QWidget>

// What the detail sheet of a container item shows while the engine is not running.
class DockerOffline : public QWidget {
    Q_OBJECT
public:
    explicit DockerOffline(AppModel* model, const CleanupItem& item, QWidget* parent = nullptr);

private:
    AppModel* model;
};
