/*
 * Turns a node into what its tile offers: the outcome of a click, the tooltip text and the menu
 * entries. The results are plain data, so carrying out a command is left to the caller. A
 * synthetic node's path is its folder's path with a suffix, so the tooltip shows its name instead
 * and the menu stays empty.
 */
#include "ui/treemap/TileActions.h"

#include "model/Bytes.h"
#include "model/Localization.h"
#include "model/PathUtil.h"

TileActions::Click TileActions::click(const FolderNode& node) {
    if (node.isFile) return Click::reveal;
    if (node.isSynthetic) return Click::nothing;
    return node.children.isEmpty() ? Click::reveal : Click::open;
}

QString TileActions::tooltip(const FolderNode& node) {
    const QString size = Bytes::format(node.size);
    if (node.isSynthetic) return translatedFormat(QStringLiteral("%@ · %@"), {node.name, size});
    const QString path = PathUtil::abbreviate(node.path());
    if (node.safety)
        return translatedFormat(QStringLiteral("%@\n%@ · %@"), {path, size, SafetyInfo::label(*node.safety)});
    return translatedFormat(QStringLiteral("%@\n%@"), {path, size});
}

QList<TileActions::MenuEntry> TileActions::menu(const FolderNode& node, bool isProtected, bool deleting,
                                                bool suggestable) {
    QList<MenuEntry> entries;
    if (node.isSynthetic) return entries;
    entries.append({Command::reveal, translated(QStringLiteral("Show in File Manager"))});
    entries.append({Command::copyPath, translated(QStringLiteral("Copy Path"))});
    // A folder that already has a safety value gets no support request, even when `suggestable` is
    // true.
    if (!node.isFile && !node.safety && suggestable)
        entries.append({Command::requestSupport, translated(QStringLiteral("Request App Cleanup Support…"))});
    entries.append({Command::separator, QString()});
    // Blocked removal entries are still listed, only disabled, so the menu keeps the same rows
    // while a deletion runs.
    const bool removable = !isProtected && !deleting;
    entries.append({Command::moveToTrash, translated(QStringLiteral("Move to Trash")), removable});
    entries.append({Command::deletePermanently,
                    translatedFormat(QStringLiteral("Delete Permanently… (%@)"), {Bytes::format(node.size)}),
                    removable});
    return entries;
}
