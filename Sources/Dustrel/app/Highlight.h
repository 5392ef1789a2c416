#pragma once

#include "model/Models.h"

#include <QSet>

// The parts of the treemap marked for the list of items the pointer rests on.
struct Highlight {
    enum class Match { full, partial, none };

    QString owner;
    QList<CleanupItem> items;
    Color color;
    QSet<QString> paths;     // every entry path of every item
    QSet<QString> ancestors; // every proper ancestor folder of those paths, "/" excepted

    Highlight() = default;
    Highlight(const QString& owner, const QList<CleanupItem>& items, Color color);

    // How the tile of `path` relates to the marked locations; a folder's
    // "/#other" tile stands for that folder's small children.
    Match match(const QString& path) const;
};

// A step the user takes by hand: a command without a tool whose run is an echo.
bool isManualStep(const CleanupItem& item);
