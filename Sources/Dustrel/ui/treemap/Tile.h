#pragma once

#include "model/Models.h"

#include <QRectF>
#include <QString>

// One laid-out tile of the treemap: the node it stands for, where it lies in the
// view (inset already applied), how deep below the opened folder it is, and
// whether its own children are laid out inside it.
struct Tile {
    FolderNodePtr node;
    QRectF rect;
    int depth = 0;
    bool hasInner = false;

    // The same path at two depths gives two different ids.
    QString id() const { return QString::number(depth) + QLatin1Char(':') + node->path(); }
};
