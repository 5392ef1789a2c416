#pragma once

#include "model/Models.h"

#include <QList>
#include <QString>

// What a treemap tile does: its click, its tooltip and its context menu, as data.
namespace TileActions {

enum class Click { nothing, open, reveal };
// A file and a folder without children are revealed, a folder with children is
// opened, a remainder tile does nothing.
Click click(const FolderNode& node);

QString tooltip(const FolderNode& node);

enum class Command { reveal, copyPath, requestSupport, separator, moveToTrash, deletePermanently };
struct MenuEntry {
    Command command;
    QString text;
    bool enabled = true;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The context menu of a node (empty for a remainder tile). `suggestable` tells
// whether the node's folder may be offered with a support request; the removal
// entries are disabled for a protected node and while a deletion runs.
QList<MenuEntry> menu(const FolderNode& node, bool isProtected, bool deleting, bool suggestable);

} // namespace TileActions
