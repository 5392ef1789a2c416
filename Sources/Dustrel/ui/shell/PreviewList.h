#pragma once

#include "app/AppModel.h"

#include <QColor>
#include <QWidget>

// The popover of a hover preview: a title and the items, largest first, each
// with its first few locations.
class PreviewList : public QWidget {
    Q_OBJECT
public:
    PreviewList(AppModel* model, const QString& title, const QList<CleanupItem>& items,
                const QColor& color, QWidget* parent = nullptr);

private:
    AppModel* model;
};
