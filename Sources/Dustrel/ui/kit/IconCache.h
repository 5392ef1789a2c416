#pragma once

#include "model/Models.h"

#include <QHash>
#include <QIcon>
#include <QStringList>
#include <optional>

// Application, file-type and special-folder icons, cached by key for the life of
// the process. File icons come from the MIME database and the icon theme shipped
// in the resources, so they show on every platform plugin (offscreen included).
class IconCache {
public:
    static IconCache& shared();

    std::optional<QIcon> appIcon(const Brand& brand);
    QIcon fileIcon(const QString& path);
    std::optional<QIcon> specialFolderIcon(const QString& path);
    // Looks up the icons of the home folder's special folders ahead of their
    // first tiles; the first lookup also reads the icon theme.
    void loadHomeFolderIcons();

    // Freedesktop icon names for the type of a path's extension, most specific
    // first, ending with the generic data icon.
    static QStringList typeIconNames(const QString& path);
    // The freedesktop icon name of a home special folder or a bundle, or nothing
    // when the path is neither.
    static std::optional<QString> specialFolderIconName(const QString& path);

    QHash<QString, std::optional<QIcon>> apps;    // by joined bundle ids
    QHash<QString, std::optional<QIcon>> folders; // by path
};
